#pragma once
// A column centred in the space it gets, at most a given width, whose child fills the column.

#include <QWidget>

class ColumnaCentrada : public QWidget
{
    Q_OBJECT
public:
    ColumnaCentrada(QWidget *hijo, int anchoMaximo, QWidget *parent = nullptr);

    QWidget *hijo() const { return hijo_; }

private:
    QWidget *hijo_;
};
