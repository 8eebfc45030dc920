#pragma once
// Answers the modal boxes that come up while a test runs, and records what they showed.
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

struct ShownBox {
    QString caption;
    QString text;
    bool stopIcon = false;
};

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    BoxAnswerer();
    // Answers for the password box, in order; an empty optional cancels it. Cancelled when none is left.
    std::deque<std::optional<QString>> passwords;
    // When false, password boxes are left to close by themselves.
    bool answerPasswords = true;
    std::vector<ShownBox> boxes;
    int passwordBoxes = 0;
    QStringList texts() const;

private:
    void answer();
    QTimer timer_;
};
