// The floor's picture: a 600 x 400 image, white inside a black border, shown
// in place. A tick fills the image and repaints it at once. On a scaled screen
// the image has the screen's device pixels, as the program's picture does, so
// that both fill and show a picture of the same size and the floor's is
// shown without scaling.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

class FloorPicture : public QWidget {
public:
    FloorPicture()
        : m_image(qRound(600 * qApp->devicePixelRatio()), qRound(400 * qApp->devicePixelRatio()),
                  QImage::Format_RGB32) {
        setFixedSize(600, 400);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.setDevicePixelRatio(qApp->devicePixelRatio());
        m_image.fill(Qt::white);
        const int right = m_image.width() - 1, bottom = m_image.height() - 1;
        for (int x = 0; x <= right; ++x) {
            m_image.setPixel(x, 0, 0);
            m_image.setPixel(x, bottom, 0);
        }
        for (int y = 0; y <= bottom; ++y) {
            m_image.setPixel(0, y, 0);
            m_image.setPixel(right, y, 0);
        }
    }

    void Tick() {
        m_image.fill(Qt::white);
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};
