#include "qt/qt_control.h"
#include "qt/qt_text.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace widgets::qt {
namespace {

// A plain text editor that can hand Enter on to its window instead.
class MemoEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    bool wantReturns = true;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Ctrl+Enter still starts a line, as in a text box that does not want returns.
        if (enter && !wantReturns && !(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

Qt::ScrollBarPolicy barPolicy(bool wanted)
{
    return wanted ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

class QtMemo final : public QtControl<backend::MemoPeer, MemoEdit> {
public:
    explicit QtMemo(QWidget *parent) : QtControl(new MemoEdit(parent))
    {
        // Tab moves on to the next control in the form's tab order rather
        // than typing a tab.
        native()->setTabChangesFocus(true);
    }

    void setText(const std::string &text) override { native()->setPlainText(toQString(text)); }

    void appendLines(const std::string &lines) override
    {
        MemoEdit &edit = *native();
        // By number, since a cursor moves with text inserted where it stands.
        const int anchor = edit.textCursor().anchor();
        const int position = edit.textCursor().position();
        const int vertical = edit.verticalScrollBar()->value();
        const int horizontal = edit.horizontalScrollBar()->value();
        QTextDocument &document = *edit.document();
        // As setPlainText does, the text set by the program leaves no undo
        // history behind, which would otherwise grow with every append.
        document.setUndoRedoEnabled(false);
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        if (!end.atBlockStart()) {
            end.insertBlock();
        }
        end.insertText(toQString(lines));
        document.setUndoRedoEnabled(true);
        QTextCursor caret(&document);
        caret.setPosition(anchor);
        caret.setPosition(position, QTextCursor::KeepAnchor);
        edit.setTextCursor(caret);
        edit.verticalScrollBar()->setValue(vertical);
        edit.horizontalScrollBar()->setValue(horizontal);
    }

    void setRedraw(bool redraw) override { native()->setUpdatesEnabled(redraw); }

    void setScrollBars(TScrollStyle scrollBars) override
    {
        native()->setVerticalScrollBarPolicy(barPolicy(scrollBars == ssVertical));
        native()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    void setWordWrap(bool wordWrap) override
    {
        native()->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        native()->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    void setWantReturns(bool wantReturns) override { native()->wantReturns = wantReturns; }

    void setReadOnly(bool readOnly) override { native()->setReadOnly(readOnly); }
};

} // namespace

std::unique_ptr<backend::MemoPeer> createMemoPeer(QWidget *parent)
{
    return std::make_unique<QtMemo>(parent);
}

} // namespace widgets::qt
