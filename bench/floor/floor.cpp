// SPDX-License-Identifier: MIT
// The floor of the whole-program figures: the least a toolkit program can do to
// look like ours and do its work. It shows a message box with the hint first,
// then a dialog whose client area is one 600 x 400 image of the program's
// scene. While the left button is held on a button of the image's panel, a
// precise 100 ms timer takes that button's step, draws the scene into the
// image and repaints it at once; on the release the number of repaints goes to
// standard error, one line.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "bench/floor/picture.h"
#include "scene/shape.h"

namespace {

class HeldPicture : public FloorPicture {
public:
    HeldPicture() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_repaints;
            Tick();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            Press(event->position().toPoint());
            m_repaints = 0;
            m_timer.start();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_timer.isActive()) {
            m_timer.stop();
            std::fprintf(stderr, "repaints %d\n", m_repaints);
            std::fflush(stderr);
        }
    }

private:
    QTimer m_timer;
    int m_repaints = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InitShape();

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Floor"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HeldPicture);
    dialog.setFixedSize(600, 400);

    QMessageBox hint(QMessageBox::NoIcon, QStringLiteral("Floor"),
                     QStringLiteral("To use the buttons keep those down."), QMessageBox::Ok,
                     &dialog);
    hint.exec();

    return dialog.exec();
}
