// Times one press of Button1 in the real program's window (TForm1::Button1Click with the real
// test_conv), the memo's repaint included, against two bare Qt text fields set up like the memo: one
// given the lines of that press in one setPlainText (the floor), one given them by appending one line
// at a time (no batching). The variants take turns within each round so that drift in the machine's
// speed hits them alike. Prints the samples, in microseconds, as JSON for kanvo_bench.py.
#include "Unit1.h"
#include "samples.h"

#include "widgets/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int warmUpRounds = 20;
constexpr int defaultRounds = 201;

// Handles what a call left pending, above all the repaint it asked for, so that a sample covers the
// whole way to the screen.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

double microseconds(const std::function<void()> &action)
{
    const auto start = Clock::now();
    action();
    settle();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A top-level window holding one text field set up as the program's memo is: same place, size, font,
// wrapping and scroll bars.
class BareMemoWindow {
public:
    BareMemoWindow(const QPlainTextEdit &memo, int left)
    {
        window_.setWindowTitle("bare memo");
        window_.resize(memo.window()->size());
        window_.move(left, 0);
        edit_ = new QPlainTextEdit(&window_);
        edit_->setGeometry(memo.geometry());
        edit_->setFont(memo.font());
        edit_->setLineWrapMode(memo.lineWrapMode());
        edit_->setWordWrapMode(memo.wordWrapMode());
        edit_->setVerticalScrollBarPolicy(memo.verticalScrollBarPolicy());
        edit_->setHorizontalScrollBarPolicy(memo.horizontalScrollBarPolicy());
        window_.show();
    }

    QPlainTextEdit &edit() { return *edit_; }
    QWidget &window() { return window_; }

private:
    QWidget window_;
    QPlainTextEdit *edit_;
};

QPlainTextEdit &programMemo()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == "Form1") {
            if (auto *memo = window->findChild<QPlainTextEdit *>()) {
                return *memo;
            }
        }
    }
    throw std::runtime_error("the program's window holds no QPlainTextEdit");
}

void waitUntilExposed(const std::vector<QWidget *> &windows)
{
    QElapsedTimer clock;
    clock.start();
    for (QWidget *window : windows) {
        while ((window->windowHandle() == nullptr) || !window->windowHandle()->isExposed()) {
            if (clock.elapsed() > 30000) {
                throw std::runtime_error("a window was not shown within 30 s");
            }
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    settle();
}

// The press's lines without the layer's batching: each goes to the widget on its own.
void appendLineByLine(QPlainTextEdit &edit, const QStringList &lines)
{
    edit.clear();
    for (const QString &line : lines) {
        edit.appendPlainText(line);
    }
}

struct Samples {
    std::vector<double> press, floor, naive;
};

Samples measure(int rounds)
{
    QPlainTextEdit &memo = programMemo();
    BareMemoWindow floorWindow(memo, 0);
    BareMemoWindow naiveWindow(memo, 300);
    waitUntilExposed({memo.window(), &floorWindow.window(), &naiveWindow.window()});

    Form1->Button1Click(Form1->Button1);
    settle();
    const QString text = memo.toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    floorWindow.edit().setPlainText(text);
    appendLineByLine(naiveWindow.edit(), lines);
    settle();
    if (lines.size() < 2 || naiveWindow.edit().toPlainText() != text) {
        throw std::runtime_error("the variants do not show the lines of the press");
    }

    const std::vector<std::function<void()>> variants = {
        [] { Form1->Button1Click(Form1->Button1); },
        [&] { floorWindow.edit().setPlainText(text); },
        [&] { appendLineByLine(naiveWindow.edit(), lines); },
    };
    Samples samples;
    std::vector<double> *const into[] = {&samples.press, &samples.floor, &samples.naive};
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        for (std::size_t turn = 0; turn < variants.size(); ++turn) {
            const std::size_t variant = (round + turn) % variants.size();
            const double sample = microseconds(variants[variant]);
            if (round >= warmUpRounds) {
                into[variant]->push_back(sample);
            }
        }
    }
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : defaultRounds;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: %s [ROUNDS]\n", argv[0]);
        return 2;
    }
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);

    Samples samples;
    std::string failure;
    QTimer::singleShot(0, [&] {
        try {
            samples = measure(rounds);
        } catch (const std::exception &error) {
            failure = error.what();
        }
        Form1->Close();
    });
    Application->Run();

    if (!failure.empty()) {
        std::fprintf(stderr, "press_bench: %s\n", failure.c_str());
        return 1;
    }
    std::printf("{\n");
    printSamples("press", samples.press, false);
    printSamples("floor", samples.floor, false);
    printSamples("naive", samples.naive, true);
    std::printf("}\n");
    return 0;
}
