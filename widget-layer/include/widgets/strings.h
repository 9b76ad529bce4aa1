// Lists of lines, as a text box shows them.
#ifndef WIDGETS_STRINGS_H
#define WIDGETS_STRINGS_H

#include "widgets/component.h"

#include <string>
#include <vector>

/// A list of UTF-8 lines kept in a native control: the control's own text,
/// including what the user typed. BeginUpdate stops the control's redrawing
/// and collects the lines added; EndUpdate hands the control those lines in
/// one operation and lets it redraw once. An update that an exception
/// escaping an event handler leaves open is ended when the exception is
/// reported, so that the control is shown and redrawn again.
class TStrings : public TObject {
public:
    ~TStrings() override;

    /// Removes every line; not within an update.
    void Clear();
    /// Appends S as the last line.
    void Add(const std::string &S);
    /// Starts an update; nothing added is shown until EndUpdate.
    void BeginUpdate();
    /// Ends the update that BeginUpdate started.
    void EndUpdate();

protected:
    TStrings() = default;

    virtual void SetNativeText(const std::string &Text) = 0;
    /// Appends Lines, joined by "\n", after the control's last line.
    virtual void AppendNativeLines(const std::string &Lines) = 0;
    /// Stops (false) or resumes (true) the control's redrawing.
    virtual void SetNativeRedraw(bool Redraw) = 0;

private:
    bool updating_ = false;
    // The lines added since the update began.
    std::vector<std::string> pending_;
};

#endif
