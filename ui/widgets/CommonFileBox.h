// A file box for looking only: the platform's open-file layout whose OK does nothing, so the
// user can browse folders and files and then cancel.
#pragma once
#include <QFileDialog>

class CCommonFileBox : public QFileDialog {
    Q_OBJECT
public:
    explicit CCommonFileBox(QWidget *parent = nullptr);

    // Choosing a file never closes the box with OK.
    void accept() override {}

protected:
    void showEvent(QShowEvent *event) override;
};
