// The peer of the start-up benchmark: the smallest Qt Widgets program there is, a window of
// the till's size that ends once it has been painted.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class QuitWhenPainted : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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
