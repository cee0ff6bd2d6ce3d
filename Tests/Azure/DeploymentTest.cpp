#include "Support/ProgramRun.h"

#include <QtTest>

using corv::test::ProgramRun;
using corv::test::runProgram;

/// What the build accepts as an update share.
class DeploymentTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesOfTheShare_data();
    void valuesOfTheShare();
};

void DeploymentTest::valuesOfTheShare_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("accepted");
    const auto rows = [](const char* name, const QByteArray& value, bool accepted) {
        QTest::addRow("%s %s", name, value.constData()) << QByteArray(name) << value << accepted;
    };
    const auto address = [rows](const char* value, bool accepted) {
        rows("BASE_URL", value, accepted);
    };
    address("", true);
    address("https://builds.file.core.example/vistrel/", true);
    address("https://builds.example:8443/", true);
    address("https://builds.file.core.example/vistrel", false);
    address("http://builds.file.core.example/vistrel/", false);
    address("http://127.0.0.1:8000/", false);
    address("ftp://builds.example/", false);
    address("builds.example/", false);
    address("https:///", false);
    address("https://", false);
    address("https://user:word@builds.example/", false);
    address("https://builds.example/?x=/", false);
    address("https://builds.example/#/", false);
    address("https://builds.example/\"/", false);

    const auto prefix = [rows](const char* value, bool accepted) {
        rows("RESOURCE_PREFIX", value, accepted);
    };
    prefix("", true);
    prefix("/corvenitysoftwarebuilds/vistrel/", true);
    prefix("/corvenitysoftwarebuilds/vistrel", false);
    prefix("corvenitysoftwarebuilds/vistrel/", false);
    prefix("/corvenitysoftwarebuilds/", false);

    const auto key = [rows](const char* value, bool accepted) {
        rows("ACCOUNT_KEY", value, accepted);
    };
    key("", true);
    key("a2V5", true);
    key("a2V5IQ==", true);
    key("a2V5I+/=", true);
    key("a2V5IQ", false);
    key("not base 64!", false);
    key("a===", false);
    key("====", false);
    key("a2V5-_==", false);
}

void DeploymentTest::valuesOfTheShare()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, accepted);
    const ProgramRun run = runProgram(QStringLiteral(CMAKE_PROGRAM),
                                      {QString::fromUtf8("-DVISTREL_UPDATE_" + name + '=' + value),
                                       QStringLiteral("-P"), QStringLiteral(SHARE_CHECK)});
    QVERIFY2((run.status == 0) == accepted, run.error.constData());
    if (!accepted) {
        QVERIFY2(run.error.contains("VISTREL_UPDATE_" + name), run.error.constData());
        // A key is a credential: it must not reach the log of a build.
        QVERIFY(name != "ACCOUNT_KEY" || !run.error.contains(value));
    }
}

QTEST_GUILESS_MAIN(DeploymentTest)
#include "DeploymentTest.moc"
