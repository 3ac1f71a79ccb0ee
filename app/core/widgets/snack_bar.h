#pragma once
// The transient message: a plain text without action, floating at the bottom of the window, gone
// after 4 seconds (on appClock()). A new message replaces the one shown.

#include <QFrame>

#include <memory>

class QLabel;
class TimerHandle;

class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 4000;

    // Shows `text` in the window of `context`; nothing when there is no context.
    static void show(QWidget *context, const QString &text);
    // The message shown now in the window of `context`, or none (tests).
    static SnackBar *current(const QWidget *context);

    QString text() const;
    ~SnackBar() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *window, const QString &text);
    void place();

    QLabel *label_;
    std::unique_ptr<TimerHandle> timer_;
};
