// Decodes each input as a script file and encodes the text again: a file the decoding
// takes comes back byte for byte when it is in a form that saving writes (UTF-16 LE with
// its mark, or the locale's character set without one), and the text survives a second
// save and load in every case.

#include "FuzzSupport.h"

#include "script/ScriptFile.h"

#include <stdexcept>

namespace {

bool startsWithMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF");
}

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.left(400).toHex(' '));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    ScriptFileContents loaded;
    QByteArray saved;
    try {
        loaded = ScriptFile::decode(bytes);
        saved = ScriptFile::encode(loaded.text, loaded.encoding);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const bool savedForm = bytes.startsWith("\xFF\xFE") || !startsWithMark(bytes);
    if (savedForm)
        fuzz::require(saved == bytes, "a decoded script encodes to the same bytes", hexOf(bytes), hexOf(saved));
    const ScriptFileContents reloaded = ScriptFile::decode(saved);
    fuzz::require(reloaded.text == loaded.text && reloaded.encoding == loaded.encoding,
                  "a script's text survives saving and loading", loaded.text, reloaded.text);
    return 0;
}
