// SPDX-License-Identifier: MIT
// The floor's picture: a 600 x 400 image holding the program's scene, drawn
// with the toolkit's painter as the program draws it: white inside a black
// border, the orange axes, the cube's twelve blue edges (the scene's own
// arithmetic), the twelve orange buttons outlined in blue and their blue
// labels in the default font. A tick takes the held button's step, draws the
// whole scene and repaints at once. On a scaled screen the image has the
// screen's device pixels, as the program's picture does, so that both draw
// and show a picture of the same size and the floor's is shown without
// scaling.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "bench/floor/held_scene.h"
#include "scene/projection.h"

class FloorPicture : public QWidget {
public:
    FloorPicture()
        : m_image(qRound(600 * qApp->devicePixelRatio()), qRound(400 * qApp->devicePixelRatio()),
                  QImage::Format_RGB32) {
        setFixedSize(600, 400);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.setDevicePixelRatio(qApp->devicePixelRatio());
        Draw();
    }

    // Which step the ticks take: the button at client (x, y), if any.
    void Press(QPoint at) { m_step.Press(at.x(), at.y()); }

    void Tick() {
        m_step.Apply();
        Draw();
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    void Draw() {
        static const char* const labels[6] = {
            "  -     +  X",  "  -     +  Y   Move",      "  -     +  Z",
            "  -     +  XY", "  -     +  XZ   Rotation", "  -     +  ZY"};
        static const int labelTops[6] = {10, 35, 60, 90, 115, 140};
        const QColor orange{QRgb(kFloorOrange)}, blue{QRgb(kFloorBlue)};
        QPainter painter(&m_image);
        painter.setPen(QColor{QRgb(kFloorBlack)});
        painter.setBrush(Qt::white);
        painter.drawRect(0, 0, 599, 399);
        painter.setPen(orange);
        painter.drawLine(300, 0, 300, 399);
        painter.drawLine(0, 200, 599, 200);
        painter.setPen(blue);
        for (int k = 0; k < 12; ++k) {
            const ScreenPoint from = ProjectPoint(g_shape[2 * k]);
            const ScreenPoint to = ProjectPoint(g_shape[2 * k + 1]);
            painter.drawLine(from.x, from.y, to.x, to.y);
        }
        painter.setBrush(orange);
        for (const FloorButton& b : kFloorButtons)
            painter.drawRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1);
        for (int i = 0; i < 6; ++i)
            painter.drawText(QRect(10, labelTops[i], 200, 25), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromLatin1(labels[i]));
    }

    QImage m_image;
    HeldStep m_step;
};
