#pragma once

#include <QTemporaryDir>
#include <QTest>

// Tests of the layers below the windows run without a GUI application, as the command-line
// runner does.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Points the program folder and the cache folder at fresh temporary folders for the
// lifetime of one test program, so tests never see or touch the user's settings or files.
class TestEnvironment
{
public:
    TestEnvironment();
    QString configHome() const { return m_configHome.path(); }
    // A fresh empty folder for files a test makes (databases, scripts).
    QString scratchPath(const QString& name) const;

private:
    QTemporaryDir m_configHome;
    QTemporaryDir m_cacheHome;
    QTemporaryDir m_scratch;
};

// main() for a QtTest class: headless platform, isolated configuration folder.
#define TESSALY_TEST_MAIN(TestClass)                                        \
    int main(int argc, char** argv)                                         \
    {                                                                       \
        qputenv("QT_QPA_PLATFORM", "offscreen");                            \
        TestEnvironment environment;                                        \
        TestApplication app(argc, argv);                                 \
        TestClass test;                                                     \
        return QTest::qExec(&test, argc, argv);                             \
    }
