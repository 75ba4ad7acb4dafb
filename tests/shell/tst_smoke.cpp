/*
 * Checks that tests run with XDG_CONFIG_HOME set, keeping settings isolated.
 */
#include "TestEnvironment.h"

class TestSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void configFolderIsIsolated() { QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty()); }
};

TESSALY_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
