#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// Points the program folder at a fresh temporary configuration folder for the
// lifetime of one test program, so tests never see or touch the user's settings.
class TestEnvironment
{
public:
    TestEnvironment();
    QString configHome() const { return m_configHome.path(); }
    // A fresh empty folder for files a test makes (databases, scripts).
    QString scratchPath(const QString& name) const;

private:
    QTemporaryDir m_configHome;
    QTemporaryDir m_scratch;
};

// main() for a QtTest class: headless platform, isolated configuration folder.
#define TESSALY_TEST_MAIN(TestClass)                                        \
    int main(int argc, char** argv)                                         \
    {                                                                       \
        qputenv("QT_QPA_PLATFORM", "offscreen");                            \
        TestEnvironment environment;                                        \
        QApplication app(argc, argv);                                       \
        TestClass test;                                                     \
        return QTest::qExec(&test, argc, argv);                             \
    }
