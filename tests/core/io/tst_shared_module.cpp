/*
 * Checks that SharedModule::function finds exported functions in the program's shared modules by
 * module and symbol name. It returns either a function pointer or an error text. Each row either
 * expects success or gives the start of the expected error.
 */
#include "io/shared_module.h"

#include <QTest>

using namespace Tillbook;

class TestSharedModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The programs find the modules they were built with through their run path; a module or
    // function that is not there is a clear failure, never a crash.
    void findsTheModulesOnTheRunPath_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("error");
        QTest::newRow("sound") << QByteArray("sound") << QByteArray("tillbook_new_scan_sounds")
                               << QString();
        QTest::newRow("charts") << QByteArray("charts")
                                << QByteArray("tillbook_new_dashboard_chart") << QString();
        QTest::newRow("print service")
            << QByteArray("cups") << QByteArray("tillbook_new_cups_spooler") << QString();
        // A missing function in a module that exists gives the same message start as a module that
        // is missing.
        QTest::newRow("no such function") << QByteArray("sound") << QByteArray("tillbook_new_bell")
                                          << u"The module sound cannot be loaded: "_qs;
        QTest::newRow("no such module") << QByteArray("bell") << QByteArray("tillbook_new_bell")
                                        << u"The module bell cannot be loaded: "_qs;
    }

    void findsTheModulesOnTheRunPath()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, error);
        const Expected<QFunctionPointer> found
            = SharedModule::function(module.constData(), symbol.constData());
        // An empty error column means the lookup must succeed.
        QCOMPARE(found.ok(), error.isEmpty());
        // On success the pointer must not be null; on failure the message must begin with the
        // expected text and carry further detail after it.
        if (found)
            QVERIFY(*found);
        else
            QVERIFY2(found.error().startsWith(error) && found.error().size() > error.size(),
                     qPrintable(found.error()));
    }
};

QTEST_GUILESS_MAIN(TestSharedModule)
#include "tst_shared_module.moc"
