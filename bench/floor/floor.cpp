// The floor of the whole-program figures: the least a toolkit program can do to
// look like ours. It shows a message box with the hint first, then a dialog
// whose client area is one 600 x 400 image, white inside a black border. While
// the left button is held on the image, a precise 100 ms timer fills the image
// and repaints it at once; on the release the number of repaints goes to
// standard error, one line.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class Picture : public QWidget {
public:
    Picture() : m_image(600, 400, QImage::Format_RGB32) {
        setFixedSize(600, 400);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.fill(Qt::white);
        for (int x = 0; x < 600; ++x)
            m_image.setPixel(x, 0, 0), m_image.setPixel(x, 399, 0);
        for (int y = 0; y < 400; ++y)
            m_image.setPixel(0, y, 0), m_image.setPixel(599, y, 0);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_image.fill(Qt::white);
            ++m_repaints;
            repaint();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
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
    QImage m_image;
    QTimer m_timer;
    int m_repaints = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Floor"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Picture);
    dialog.setFixedSize(600, 400);

    QMessageBox hint(QMessageBox::NoIcon, QStringLiteral("Floor"),
                     QStringLiteral("To use the buttons keep those down."), QMessageBox::Ok,
                     &dialog);
    hint.exec();

    return dialog.exec();
}
