#pragma once
// The top bar's sync status: a small dot. It stays neutral grey, with no count and no tooltip,
// while this program keeps no local store to synchronise.

#include <QWidget>

class SyncStatusIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit SyncStatusIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
