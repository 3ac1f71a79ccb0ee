#pragma once
// The registration of a new business, opened from the login. For now only its frame and title.

#include <QWidget>

class RegisterScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget *parent = nullptr);
};
