// The main window: a button that runs the conversion test and a text box
// that lists its results.
#ifndef UNIT1_H
#define UNIT1_H

#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/memo.h"

/// Kanvo's one window.
class TForm1 : public TForm {
public:
    /// Builds the window and its controls as designed.
    explicit TForm1(TComponent *Owner);

    /// Starts the conversion test run.
    TButton *Button1;
    /// Lists the result and the converted values.
    TMemo *Memo1;

    /// Fills an array with 1000 to 2000, has test_conv convert its first 501
    /// elements and lists the result and the 501 pairs of values in Memo1.
    void Button1Click(TObject *Sender);
};

/// The main window, made by the program's entry.
extern TForm1 *Form1;

#endif
