#include "Unit1.h"

#include "guarded_call.h"
#include "trelix.h"
#include "widgets/format.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

TForm1 *Form1 = nullptr;

TForm1::TForm1(TComponent *Owner) : TForm(Owner), Button1(new TButton(this)), Memo1(new TMemo(this))
{
    SetCaption("Form1");
    // The client size comes before the controls: their places are relative to it.
    SetClientSize(284, 282);
    SetLeft(510);
    SetTop(215);
    SetPosition(poMainFormCenter);
    SetColor(clBtnFace);
    Font->SetName("Tahoma");
    Font->SetHeight(-11);
    Font->SetColor(clWindowText);
    Font->SetCharset(DEFAULT_CHARSET);
    Font->SetStyle({});

    Button1->SetParent(this);
    Button1->SetBounds(6, 4, 75, 25);
    Button1->SetCaption("Button1");
    Button1->SetTabOrder(0);
    Button1->OnClick = [this](TObject *Sender) { Button1Click(Sender); };

    Memo1->SetParent(this);
    Memo1->SetBounds(0, 31, 284, 251);
    Memo1->SetAlign(alBottom);
    Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
    Memo1->Font->SetName("ＭＳ ゴシック");
    Memo1->Font->SetHeight(-15);
    Memo1->Font->SetPitch(fpFixed);
    Memo1->Font->SetColor(clWindowText);
    Memo1->Font->SetCharset(DEFAULT_CHARSET);
    Memo1->Font->SetStyle({});
    Memo1->Lines->Add("Memo1");
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetTabOrder(1);
    Memo1->SetWordWrap(true);
    Memo1->SetWantReturns(true);
    Memo1->SetReadOnly(false);
}

void TForm1::Button1Click([[maybe_unused]] TObject *Sender)
{
    int32_t input[1001];
    float values[501];
    float doubles[501];

    Memo1->Lines->Clear();
    Memo1->Lines->BeginUpdate();
    for (int32_t i = 0; i <= 1000; ++i) {
        input[i] = 1000 + i;
    }
    // Every int32 converts to a finite float, so an element that is still
    // NaN afterwards is one the library did not write; FloatToStr shows it
    // as "NAN" on every system, where stale stack contents would pass for
    // results.
    std::fill(std::begin(values), std::end(values), std::numeric_limits<float>::quiet_NaN());
    std::fill(std::begin(doubles), std::end(doubles), std::numeric_limits<float>::quiet_NaN());
    // The library may be anyone's: a fault inside it comes back as an
    // exception, which the error box shows, and the program runs on.
    const trelix_bool result = GuardedTestConv(test_conv, input, 1000, values, 500, doubles, 500);
    Memo1->Lines->Add(BoolToStr(result != 0));
    for (int i = 0; i <= 500; ++i) {
        Memo1->Lines->Add(FloatToStr(values[i]) + "    " + FloatToStr(doubles[i]));
    }
    Memo1->Lines->EndUpdate();
}
