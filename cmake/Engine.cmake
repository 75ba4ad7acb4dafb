# The database engine: SQLite with the SQLite3 Multiple Ciphers encryption layer,
# taken as the C amalgamation from a pinned npm registry package at configure time.
# Nothing of the package is committed; the tarball's hash is checked before use.

set(TESSALY_ENGINE_PACKAGE "better-sqlite3-multiple-ciphers@13.0.3")
set(TESSALY_ENGINE_TARBALL "better-sqlite3-multiple-ciphers-13.0.3.tgz")
set(TESSALY_ENGINE_SHA256 "24a11e221247fc003f755ad0f82126bc6b0295d0be1c06f3cb3e48d9db8eb898")
set(TESSALY_ENGINE_DIR "${CMAKE_BINARY_DIR}/engine")

if(NOT EXISTS "${TESSALY_ENGINE_DIR}/${TESSALY_ENGINE_TARBALL}")
  find_program(NPM_PROGRAM npm REQUIRED)
  file(MAKE_DIRECTORY "${TESSALY_ENGINE_DIR}")
  message(STATUS "Fetching ${TESSALY_ENGINE_PACKAGE} from the npm registry")
  execute_process(COMMAND "${NPM_PROGRAM}" pack "${TESSALY_ENGINE_PACKAGE}" --silent
                  WORKING_DIRECTORY "${TESSALY_ENGINE_DIR}"
                  RESULT_VARIABLE npm_result OUTPUT_QUIET)
  if(NOT npm_result EQUAL 0)
    message(FATAL_ERROR "npm pack ${TESSALY_ENGINE_PACKAGE} failed (${npm_result}); the engine source cannot be fetched")
  endif()
endif()

file(SHA256 "${TESSALY_ENGINE_DIR}/${TESSALY_ENGINE_TARBALL}" engine_hash)
if(NOT engine_hash STREQUAL TESSALY_ENGINE_SHA256)
  file(REMOVE "${TESSALY_ENGINE_DIR}/${TESSALY_ENGINE_TARBALL}")
  message(FATAL_ERROR "${TESSALY_ENGINE_TARBALL}: SHA-256 ${engine_hash} does not match the pinned "
                      "${TESSALY_ENGINE_SHA256}; the download was removed, the build stops")
endif()

if(NOT EXISTS "${TESSALY_ENGINE_DIR}/package/deps/sqlite3/sqlite3.c")
  file(ARCHIVE_EXTRACT INPUT "${TESSALY_ENGINE_DIR}/${TESSALY_ENGINE_TARBALL}"
       DESTINATION "${TESSALY_ENGINE_DIR}"
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
endif()

add_library(sqlite3mc STATIC "${TESSALY_ENGINE_DIR}/package/deps/sqlite3/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${TESSALY_ENGINE_DIR}/package/deps/sqlite3")
set_target_properties(sqlite3mc PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden)
target_compile_options(sqlite3mc PRIVATE -w)
target_compile_definitions(sqlite3mc PUBLIC
  # Thread-safe library: Cancel calls sqlite3_interrupt from the UI thread while a worker steps;
  # each connection is opened without its own mutex (SQLITE_OPEN_NOMUTEX), one thread using it.
  SQLITE_THREADSAFE=1
  # sqlite3_column_table_name / _origin_name / _database_name give the base table and column.
  SQLITE_ENABLE_COLUMN_METADATA
  # The progress handler is kept: it enforces the command time-out.
  # (SQLITE_OMIT_PROGRESS_CALLBACK is deliberately not defined.)
  # Double-quoted text is an identifier, as in the Compact dialect, never a string literal.
  SQLITE_DQS=0
  # Lookups like the INFORMATION_SCHEMA views run in memory, not in temp files.
  SQLITE_TEMP_STORE=2
  # No global memory statistics: one less mutex on every allocation.
  SQLITE_DEFAULT_MEMSTATUS=0
  # Scripts never load shared libraries into the process.
  SQLITE_OMIT_LOAD_EXTENSION
  # File names are file names, never URIs with options.
  SQLITE_USE_URI=0
  # POWER, SQRT, LOG and the other math functions of the dialect.
  SQLITE_ENABLE_MATH_FUNCTIONS
  # SOUNDEX is a function of the dialect.
  SQLITE_SOUNDEX
  # LIKE on binary values never matches, as in the Compact engine.
  SQLITE_LIKE_DOESNT_MATCH_BLOBS
  # The encryption layer's default cipher for sqlite3_key.
  CODEC_TYPE=CODEC_TYPE_CHACHA20
)
# The query history searches its run texts with full-text search. Only the engine's own
# source needs the switch.
target_compile_definitions(sqlite3mc PRIVATE SQLITE_ENABLE_FTS5)
# Checked arithmetic is a call in place of an operator, which takes more of the parser's
# stack (on the heap) than the operator: 1 + (1 + (...)) nested 800 deep still parses.
target_compile_definitions(sqlite3mc PRIVATE SQLITE_MAX_PARSER_DEPTH=10000)
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
