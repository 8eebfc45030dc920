#pragma once
// The screen object: one cursor for every window of the application.
#include <QObject>

namespace vorn::forms {

enum TCursor : int { crDefault = 0, crHourGlass = -11 };

class TScreen : public QObject {
    Q_OBJECT
public:
    int cursor() const { return cursor_; }
    void setCursor(int cursor);

private:
    int cursor_ = crDefault;
};

extern TScreen* Screen;

} // namespace vorn::forms
