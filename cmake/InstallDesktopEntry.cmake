# Runs at install time (install(SCRIPT)): writes the desktop entry with the installed
# program's absolute path, which only the install knows (--prefix), and installs it.
# A launcher does not search ~/.local/bin unless it is on the PATH of the session.
# In: TESSALY_ENTRY_TEMPLATE, TESSALY_ENTRY_STAGE, TESSALY_BINDIR, TESSALY_DATADIR.
set(program "${CMAKE_INSTALL_PREFIX}/${TESSALY_BINDIR}/tessaly")

# Exec quotes the program: a backslash, double quote, back quote and dollar sign are
# escaped inside the quotes, and every backslash is doubled once more as a string value.
set(quoted "${program}")
foreach(reserved IN ITEMS "\\" "\"" "`" "$")
  string(REPLACE "${reserved}" "\\${reserved}" quoted "${quoted}")
endforeach()
string(REPLACE "\\" "\\\\" TESSALY_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" TESSALY_TRYEXEC "${program}")

get_filename_component(entry_name "${TESSALY_ENTRY_TEMPLATE}" NAME_WLE)
configure_file("${TESSALY_ENTRY_TEMPLATE}" "${TESSALY_ENTRY_STAGE}/${entry_name}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TESSALY_DATADIR}/applications" TYPE FILE
     FILES "${TESSALY_ENTRY_STAGE}/${entry_name}")
