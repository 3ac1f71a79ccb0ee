#pragma once
// The first page of every run, on the deep background with the product's name. It stays until the
// session settles; leading on to the home or the login is added with the session state.

#include <QWidget>

class QLabel;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // The brand's base size: 112 on a desktop-wide window, 88 otherwise.
    int brandSize() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateBrand();

    QLabel *name_;
};
