// The least a Qt program does to show Kanvo's window: the same two widgets with the same texts, places
// and font requests, straight on Qt, centred on the screen. The yardstick for Kanvo's start-up time and
// peak memory.
#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle("Form1");
    QFont font("Tahoma");
    font.setPixelSize(11);
    window.setFont(font);
    window.resize(284, 282);

    QPushButton button("Button1", &window);
    button.setGeometry(6, 4, 75, 25);

    QPlainTextEdit memo("Memo1", &window);
    memo.setGeometry(0, 31, 284, 251);
    QFont memoFont("ＭＳ ゴシック");
    memoFont.setPixelSize(15);
    memoFont.setStyleHint(QFont::Monospace);
    memo.setFont(memoFont);
    memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
    window.show();
    return QApplication::exec();
}
