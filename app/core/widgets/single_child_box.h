#pragma once
// A box that shows one child over its whole area: the base of the views that wrap the navigator.

#include <QWidget>

class SingleChildBox : public QWidget
{
    Q_OBJECT
public:
    // Without a child the box holds an empty view of zero size.
    explicit SingleChildBox(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

private:
    QWidget *child_;
};
