#pragma once
// The transient message: a plain text (never markup) in a floating bar at the bottom of the window
// (dark on light pages, light on dark ones) that does not cover a button and lets clicks through,
// without action, that goes away by itself after four seconds. A new message replaces the one shown.

#include <QFrame>

#include <chrono>
#include <memory>

class QLabel;
class TimerHandle;

class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration {4000};

    // Shows `text` at the bottom of `from`'s window for `duration`; nothing without a widget.
    static SnackBar *showMessage(QWidget *from, const QString &text, std::chrono::milliseconds duration = kDuration);
    // The message shown now in `from`'s window, or nullptr.
    static SnackBar *current(const QWidget *from);

    ~SnackBar() override;

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *window, const QString &text, std::chrono::milliseconds duration);
    void place();

    QLabel *label_;
    std::unique_ptr<TimerHandle> expiry_;
};
