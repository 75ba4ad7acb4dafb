/*
 * Loads and saves SQL script files and turns every failure into a ScriptFileError with an open or
 * save heading. Loading checks the name and that the path is a regular file, reads all bytes, and
 * hands them to a decoder. decode chooses the byte order mark first, then the locale's character
 * set, then Windows-1252. Saving encodes first, using the encoding's mark, the locale's set for
 * Ascii, or a strict single-byte codec, and then writes through QSaveFile, which replaces the
 * target only on commit.
 */
#include "script/ScriptFile.h"

#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "core/UnicodeText.h"
#include "platform/AnsiCodec.h"
#include "platform/SingleByteCodec.h"
#include "script/ByteOrderMark.h"
#include "script/ScriptFileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Puts a blank line between the file name and the underlying error message.
const QString lineBreaks = QStringLiteral("\r\n\r\n");

constexpr ScriptEncoding singleByteGuess = ScriptEncoding::Windows1252;

// "'€' (U+20AC)": the character at a position, with both halves of a surrogate pair.
QString describeCharacter(const QString& text, qsizetype at)
{
    // A high surrogate followed by a low one is shown as one code point; a lone surrogate is shown
    // as its own code unit.
    const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    const char32_t codePoint = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
    return QStringLiteral("'%1' (U+%2)")
        .arg(text.mid(at, pair ? 2 : 1), QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// A character the encoding cannot hold stops the save: writing "?" instead would lose it.
QByteArray encodeSingleByte(const QString& text, ScriptEncoding encoding)
{
    const platform::SingleByteCodec codec(charsetOf(encoding));
    if (const std::optional<qsizetype> at = codec.firstUnencodable(text)) {
        const qsizetype line = QStringView(text).first(*at).count(u'\n') + 1;
        throw std::runtime_error(tr_("The character %1 on line %2 cannot be written in %3. Choose \"Use Unicode "
                                     "character set\" in the encoding menu to keep it.")
                                     .arg(describeCharacter(text, *at), QString::number(line), scriptEncodingName(encoding))
                                     .toStdString());
    }
    return codec.encode(text);
}

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    // readAll gives no failure signal of its own, so the device error is checked after reading.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    return bytes;
}

// A write may be short (a full disk, a file size limit); writing on then reports the cause.
void writeFully(QSaveFile& file, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        // A count of zero would otherwise loop forever, and -1 is an error; in both cases the
        // write stops.
        if (count <= 0) {
            throw std::runtime_error(file.error() == QFileDevice::NoError
                                         ? tr_("The file could not be written completely.").toStdString()
                                         : file.errorString().toStdString());
        }
        written += count;
    }
}

void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    writeFully(file, bytes);
    // If this function throws at any point before commit, QSaveFile discards its temporary file
    // when destroyed.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// The bytes of a script file, decoded; every failure becomes the message of a failed open.
template <typename Decode>
auto readScript(const QString& fileName, Decode decode)
{
    if (ScriptFile::isBlankName(fileName))
        throw ScriptFileError(ScriptFile::openFailedHeading(), tr_("File name cannot be empty."));
    // Only a regular file counts: a folder, a device or a pipe is no script to read.
    if (!QFileInfo(fileName).isFile())
        throw ScriptFileError(ScriptFile::openFailedHeading(), tr_("The file '%1' does not exist.").arg(fileName));
    try {
        // Only failures from reading and decoding are wrapped here, each prefixed with the file
        // name. The ScriptFileErrors thrown above this point are outside the try.
        return decode(readAll(fileName));
    } catch (const std::exception& error) {
        throw ScriptFileError(ScriptFile::openFailedHeading(), fileName + lineBreaks + EngineErrorText::messageOf(error));
    }
}

} // namespace

QString ScriptFile::dialogFilter()
{
    return tr_("Query files (*.sql);;All files (*.*)");
}

QString ScriptFile::defaultSuffix()
{
    return QStringLiteral("sql");
}

QString ScriptFile::openFailedHeading()
{
    return tr_("Failed to open SQL script file.");
}

QString ScriptFile::saveFailedHeading()
{
    return tr_("Failed to save SQL script file.");
}

bool ScriptFile::isBlankName(const QString& fileName)
{
    // An empty name counts as blank, and so does a name made only of spaces or control characters.
    return std::all_of(fileName.begin(), fileName.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

ScriptFileContents ScriptFile::load(const QString& fileName)
{
    return readScript(fileName, [](const QByteArray& bytes) { return decode(bytes); });
}

QString ScriptFile::loadIn(const QString& fileName, ScriptEncoding encoding)
{
    return readScript(fileName, [encoding](const QByteArray& bytes) { return decodeIn(bytes, encoding); });
}

void ScriptFile::save(const QString& fileName, const QString& text, ScriptEncoding encoding)
{
    if (isBlankName(fileName))
        throw ScriptFileError(saveFailedHeading(), tr_("File name cannot be empty."));
    try {
        // Encoding runs before the file is opened, so a character that cannot be encoded aborts
        // the save before the target is touched.
        writeAll(fileName, encode(text, encoding));
    } catch (const std::exception& error) {
        throw ScriptFileError(saveFailedHeading(), tr_("File name - %1").arg(fileName) + lineBreaks
                                                       + EngineErrorText::messageOf(error));
    }
}

ScriptFileContents ScriptFile::decode(QByteArrayView bytes)
{
    // A mark decides the form outright: invalid bytes after it make decode throw rather than fall
    // back to another form.
    if (const std::optional<ByteOrderMark> mark = ByteOrderMark::find(bytes))
        return {mark->decode(bytes), mark->encoding()};
    // Ascii is chosen only when the whole buffer converts exactly in the locale's set; otherwise
    // the text is read as Windows-1252.
    if (std::optional<QString> text = platform::fromAnsiExactly(bytes.toByteArray()))
        return {*text, ScriptEncoding::Ascii};
    return {decodeIn(bytes, singleByteGuess), singleByteGuess};
}

QString ScriptFile::decodeStrictly(QByteArrayView bytes)
{
    if (const std::optional<ByteOrderMark> mark = ByteOrderMark::find(bytes))
        return mark->decode(bytes);
    // Without a mark, UTF-8 is assumed, and invalid bytes throw instead of falling back.
    return UnicodeText::decode(bytes, UnicodeText::Form::Utf8);
}

QString ScriptFile::decodeIn(QByteArrayView bytes, ScriptEncoding encoding)
{
    return platform::SingleByteCodec(charsetOf(encoding)).decode(bytes);
}

QByteArray ScriptFile::encode(const QString& text, ScriptEncoding encoding)
{
    if (const std::optional<ByteOrderMark> mark = ByteOrderMark::of(encoding))
        return mark->encode(text);
    // Ascii has no mark and uses the locale's conversion, which does not refuse characters; every
    // other encoding without a mark takes the strict single-byte path.
    if (encoding == ScriptEncoding::Ascii)
        return platform::toAnsi(text);
    return encodeSingleByte(text, encoding);
}
