// The peer of the start-up benchmark: the smallest Qt Widgets program there is, a window of
// the till's size that says "drawn" on the standard output and ends once it has been painted,
// as the till does under TILLBOOK_QUIT_WHEN_DRAWN.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class QuitWhenPainted : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QTimer::singleShot(0, qApp, [] {
            std::fputs("drawn\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QuitWhenPainted window;
    window.resize(1024, 700);
    window.show();
    return application.exec();
}
