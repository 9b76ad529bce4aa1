// Times one press of Button1 in the real program's window, the memo's repaint included, against two
// bare Qt text fields set up like the memo: one given the same 502 lines in one setPlainText (the
// floor), one appended to line by line as each line is made (no batching). It also times making the
// 502 lines alone, the part of a press that the floor does not do. The variants take turns within
// each round so that drift in the machine's speed hits them alike. Prints the samples, in
// microseconds, as JSON for kanvo_bench.py.
#include "Unit1.h"

#include "trelix.h"
#include "widgets/application.h"
#include "widgets/format.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdint>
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

// The press's own work apart from the memo: the call and the 502 texts, each handed to addLine.
void makeLines(const std::function<void(const std::string &)> &addLine)
{
    int32_t input[1001];
    float values[501];
    float doubles[501];
    for (int32_t i = 0; i <= 1000; ++i) {
        input[i] = 1000 + i;
    }
    const trelix_bool result = test_conv(input, 1000, values, 500, doubles, 500);
    addLine(BoolToStr(result != 0));
    for (int i = 0; i <= 500; ++i) {
        addLine(FloatToStr(values[i]) + "    " + FloatToStr(doubles[i]));
    }
}

// The press without the layer's batching: each line goes to the widget as soon as it is made.
void appendLineByLine(QPlainTextEdit &edit)
{
    edit.clear();
    makeLines([&](const std::string &line) { edit.appendPlainText(QString::fromStdString(line)); });
}

struct Samples {
    std::vector<double> press, floor, naive, lines;
};

void printSamples(const char *name, const std::vector<double> &samples, bool last)
{
    std::printf("  \"%s\": [", name);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::printf("%s%.3f", i != 0 ? ", " : "", samples[i]);
    }
    std::printf("]%s\n", last ? "" : ",");
}

Samples measure(int rounds)
{
    QPlainTextEdit &memo = programMemo();
    BareMemoWindow floorWindow(memo, 0);
    BareMemoWindow naiveWindow(memo, 300);
    waitUntilExposed({memo.window(), &floorWindow.window(), &naiveWindow.window()});

    Form1->Button1Click(Form1->Button1);
    settle();
    const QString text = memo.toPlainText();
    floorWindow.edit().setPlainText(text);
    appendLineByLine(naiveWindow.edit());
    settle();
    if (text.count('\n') != 501 || naiveWindow.edit().toPlainText() != text) {
        throw std::runtime_error("the variants do not show the same 502 lines");
    }

    std::vector<std::string> lines;
    const std::vector<std::function<void()>> variants = {
        [] { Form1->Button1Click(Form1->Button1); },
        [&] { floorWindow.edit().setPlainText(text); },
        [&] { appendLineByLine(naiveWindow.edit()); },
        [&] {
            lines.clear();
            makeLines([&](const std::string &line) { lines.push_back(line); });
        },
    };
    Samples samples;
    std::vector<double> *const into[] = {&samples.press, &samples.floor, &samples.naive, &samples.lines};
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
    printSamples("naive", samples.naive, false);
    printSamples("lines", samples.lines, true);
    std::printf("}\n");
    return 0;
}
