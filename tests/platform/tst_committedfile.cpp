/*
 * Tests platform::CommittedFile, whose target file exists only after commit. Also tests
 * failureCause, which turns a failed QFile write into the system's error text. A scoped
 * FileSizeLimit makes writes fail partway, as the expected EFBIG shows, and /dev/full gives
 * ENOSPC. cleanup empties the scratch folder after each test, so scratchFiles can show that a
 * failed write leaves no extra file behind.
 */
#include "FileSizeLimit.h"
#include "TestEnvironment.h"

#include "platform/CommittedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// Each loop below writes 21 blocks of 10000 bytes, 210000 bytes in all, which goes well past the
// 100000-byte limit.
constexpr rlim_t sizeLimit = 100000;
const QByteArray block(10000, 'x');

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCommittedFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_scratch;

    // Hidden files are listed too, so a leftover hidden work file would be noticed.
    QStringList scratchFiles() const { return QDir(m_scratch.path()).entryList(QDir::Files | QDir::Hidden); }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString& name : scratchFiles())
            QFile::remove(m_scratch.filePath(name));
    }

    void takesItsNameOnCommitOnly()
    {
        const QString target = m_scratch.filePath(QStringLiteral("result.csv"));
        platform::CommittedFile file(target);
        file.write("a,b\r\n");
        QVERIFY(!QFile::exists(target));
        file.commit();
        QCOMPARE(fileBytes(target), QByteArray("a,b\r\n"));
    }

    // The disk filling up in the middle of a block: Qt calls that an unknown error.
    void aWriteTheDeviceRefusesNamesTheSystemsCauseAndLeavesTheEarlierFile()
    {
        const QString target = m_scratch.filePath(QStringLiteral("result.json"));
        {
            // The earlier file is committed and destroyed in its own scope before the failing
            // write starts.
            platform::CommittedFile earlier(target);
            earlier.write("earlier");
            earlier.commit();
        }
        QString cause;
        {
            const FileSizeLimit limit(sizeLimit);
            try {
                platform::CommittedFile file(target);
                // The condition runs written = 0, 10000, … 200000, so 21 blocks are attempted.
                for (rlim_t written = 0; written <= 2 * sizeLimit; written += rlim_t(block.size()))
                    file.write(block);
                file.commit();
            } catch (const platform::FileWriteFailure& failure) {
                cause = QString::fromUtf8(failure.what());
            }
        }
        QCOMPARE(cause, qt_error_string(EFBIG));
        // After the failure the earlier content is intact, and only the target name exists in the
        // folder.
        QCOMPARE(fileBytes(target), QByteArray("earlier"));
        QCOMPARE(scratchFiles(), QStringList{QStringLiteral("result.json")});
    }

    void aFullDiskIsNamedAsSuch()
    {
        const QString diskFull = qt_error_string(ENOSPC);
        QFile device(QStringLiteral("/dev/full"));
        QVERIFY(device.open(QIODevice::WriteOnly));
        device.write(block);
        // /dev/full rejects every write, so the flush fails.
        QVERIFY(!device.flush());
        // With an errno of 0 passed in, the disk-full text comes from the device's own error.
        QCOMPARE(platform::CommittedFile::failureCause(device, 0), diskFull);

        // A block taken in part leaves Qt's text unspecific; the write's errno names the cause.
        QFile partly(m_scratch.filePath(QStringLiteral("partly.txt")));
        QVERIFY(partly.open(QIODevice::WriteOnly));
        {
            const FileSizeLimit limit(sizeLimit);
            // The loop stops at the first write that takes less than a whole block, or after 21
            // blocks.
            for (rlim_t written = 0; written <= 2 * sizeLimit && partly.write(block) == block.size();)
                written += rlim_t(block.size());
            partly.flush();
        }
        QCOMPARE_NE(partly.error(), QFileDevice::NoError);
        QCOMPARE(platform::CommittedFile::failureCause(partly, ENOSPC), diskFull);
    }
};

TESSALY_TEST_MAIN(TestCommittedFile)
#include "tst_committedfile.moc"
