// Rewrites a preferences file as fast as it can until it is killed. Each round stores a
// counter and a large list holding that same counter, so a reader can tell a whole file from a
// mixture of two rounds.
#include "prefs/preferences_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    Tillbook::PreferencesStore store(QString::fromLocal8Bit(argv[1]));
    for (qint64 round = 1;; ++round) {
        const QString counter = QString::number(round);
        Tillbook::PreferencesStore::Batch batch(store);
        store.setInt(QStringLiteral("round"), round);
        store.setStringList(QStringLiteral("payload"), QStringList(2000, counter));
        if (!batch.commit())
            return 1;
        if (round == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
