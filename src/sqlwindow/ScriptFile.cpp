/*
 * Loads and saves SQL script files. load checks the name, reads every byte, and decode picks the
 * encoding from a leading mark. save encodes the text and writes it through QSaveFile, so the old
 * file is replaced only on commit. The helpers throw std::runtime_error carrying the system's
 * message, and load and save wrap any such failure in a ScriptFileError that puts the open or save
 * heading and the file name above the cause.
 */
#include "sqlwindow/ScriptFile.h"

#include "core/Translation.h"
#include "platform/AnsiCodec.h"
#include "sqlwindow/ScriptFileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

const QByteArrayView utf16LeMark("\xFF\xFE", 2);
const QByteArrayView utf16BeMark("\xFE\xFF", 2);
const QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
// Two line breaks set the file name apart from the cause in the message text.
const QString lineBreaks = QStringLiteral("\r\n\r\n");

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Stateless: each decode stands alone and carries nothing over from an earlier call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    // readAll() can end early on a read error without saying so, so the device's error is checked
    // afterwards.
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
        // A write that makes no progress would loop forever; when the device reports no error, a
        // generic message stands in for one.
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
    // The temporary file replaces the target only here; when anything above throws, the file is
    // never committed.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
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
    // An empty name counts as blank too, since all_of holds over an empty range.
    return std::all_of(fileName.begin(), fileName.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

ScriptFileContents ScriptFile::load(const QString& fileName)
{
    if (isBlankName(fileName))
        throw ScriptFileError(openFailedHeading(), tr_("File name cannot be empty."));
    // Only a regular file counts: a folder, a device or a pipe is no script to read.
    if (!QFileInfo(fileName).isFile())
        throw ScriptFileError(openFailedHeading(), tr_("The file '%1' does not exist.").arg(fileName));
    try {
        // Any std::exception from reading or decoding becomes a ScriptFileError with the file name
        // and its message.
        return decode(readAll(fileName));
    } catch (const std::exception& error) {
        throw ScriptFileError(openFailedHeading(), fileName + lineBreaks + QString::fromStdString(error.what()));
    }
}

void ScriptFile::save(const QString& fileName, const QString& text, ScriptEncoding encoding)
{
    if (isBlankName(fileName))
        throw ScriptFileError(saveFailedHeading(), tr_("File name cannot be empty."));
    try {
        writeAll(fileName, encode(text, encoding));
    } catch (const std::exception& error) {
        throw ScriptFileError(saveFailedHeading(), tr_("File name - %1").arg(fileName) + lineBreaks
                                                       + QString::fromStdString(error.what()));
    }
}

ScriptFileContents ScriptFile::decode(QByteArrayView bytes)
{
    if (bytes.startsWith(utf16LeMark))
        return {decodeWith(QStringConverter::Utf16LE, bytes.sliced(utf16LeMark.size())), ScriptEncoding::Unicode};
    // UTF-16 BE and UTF-8 files load as Ascii, so saving them again writes the locale's character
    // set, not their first form.
    if (bytes.startsWith(utf16BeMark))
        return {decodeWith(QStringConverter::Utf16BE, bytes.sliced(utf16BeMark.size())), ScriptEncoding::Ascii};
    if (bytes.startsWith(utf8Mark))
        return {decodeWith(QStringConverter::Utf8, bytes.sliced(utf8Mark.size())), ScriptEncoding::Ascii};
    // A file with no mark, such as a one-byte file, is read in the locale's character set.
    return {platform::fromAnsi(bytes.toByteArray()), ScriptEncoding::Ascii};
}

QByteArray ScriptFile::encode(const QString& text, ScriptEncoding encoding)
{
    if (encoding == ScriptEncoding::Ascii)
        return platform::toAnsi(text);
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    // The encoder is stateless and writes no mark of its own, so the FF FE put in front is the
    // only one.
    return utf16LeMark.toByteArray() + QByteArray(encoder.encode(text));
}
