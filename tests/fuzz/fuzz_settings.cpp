// Takes each input as a settings file followed by a value (split at the first NUL byte):
// reading any file never fails, and a string, integer and boolean written into it are read
// back exactly after the file is written and opened again.

#include "FuzzSupport.h"

#include "core/TSettingsStore.h"

#include <QFile>
#include <QVariant>

namespace {

const QString section = QStringLiteral("Fuzz");

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray fileBytes = split < 0 ? input : input.left(split);
    const QString value = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    const int number = int(qHash(input, 0));
    const bool flag = number % 2 != 0;
    const QString file = fuzz::scratchPath(QStringLiteral("settings.ini"));
    writeFile(file, fileBytes);
    {
        TSettingsStore store(file);
        store.readString(section, QStringLiteral("Text"), QString());
        store.readInteger(section, QStringLiteral("Number"), 0);
        store.writeString(section, QStringLiteral("Text"), value);
        store.writeInteger(section, QStringLiteral("Number"), number);
        store.writeBoolean(section, QStringLiteral("Flag"), flag);
        try {
            store.flush();
        } catch (const TSettingsError&) {
            return 0;
        }
    }
    const TSettingsStore reread(file);
    const QString text = reread.readString(section, QStringLiteral("Text"), QStringLiteral("(missing)"));
    fuzz::require(text == value, "a string survives the settings file", value, text);
    fuzz::require(reread.readInteger(section, QStringLiteral("Number"), ~number) == number,
                  "an integer survives the settings file", QString::number(number));
    fuzz::require(reread.readBoolean(section, QStringLiteral("Flag"), !flag) == flag,
                  "a boolean survives the settings file", QVariant(flag).toString());
    return 0;
}
