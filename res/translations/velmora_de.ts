<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Velmora</name>
    <message>
        <source>Velmora</source>
        <extracomment>The main window's title and the hint box's: the program's name.</extracomment>
        <translation>Velmora</translation>
    </message>
    <message>
        <source>To use the buttons keep those down.</source>
        <extracomment>The hint box at start: the buttons work while the mouse button is held down on them.</extracomment>
        <translation>Halten Sie die Knöpfe gedrückt, um sie zu benutzen.</translation>
    </message>
    <message>
        <source>&amp;About Velmora...</source>
        <extracomment>The window's menu: opens the About box. The letter after &amp; is its key, and differs from the other entry's.</extracomment>
        <translation>Ü&amp;ber Velmora...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <extracomment>The window's menu: ends the program. Its key, Alt+F4, is shown beside it by the toolkit.</extracomment>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>About Velmora</source>
        <extracomment>The About box's title.</extracomment>
        <translation>Über Velmora</translation>
    </message>
    <message>
        <source>Velmora, Version 1.0</source>
        <extracomment>The About box's text.</extracomment>
        <translation>Velmora, Version 1.0</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>The About box's button.</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1 picture</source>
        <extracomment>What a screen reader calls the main window's picture; %1 is the window's title.</extracomment>
        <translation>Bild von %1</translation>
    </message>
    <message>
        <source>%1 icon</source>
        <extracomment>What a screen reader calls the program's icon in the About box; %1 is the program's name.</extracomment>
        <translation>Symbol von %1</translation>
    </message>
    <message>
        <source>Move along x, minus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>Entlang x verschieben, minus</translation>
    </message>
    <message>
        <source>Move along x, plus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>Entlang x verschieben, plus</translation>
    </message>
    <message>
        <source>Move along y, minus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>Entlang y verschieben, minus</translation>
    </message>
    <message>
        <source>Move along y, plus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>Entlang y verschieben, plus</translation>
    </message>
    <message>
        <source>Move along z, minus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>Entlang z verschieben, minus</translation>
    </message>
    <message>
        <source>Move along z, plus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>Entlang z verschieben, plus</translation>
    </message>
    <message>
        <source>Rotate in xy, minus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>In xy drehen, minus</translation>
    </message>
    <message>
        <source>Rotate in xy, plus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>In xy drehen, plus</translation>
    </message>
    <message>
        <source>Rotate in xz, minus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>In xz drehen, minus</translation>
    </message>
    <message>
        <source>Rotate in xz, plus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>In xz drehen, plus</translation>
    </message>
    <message>
        <source>Rotate in zy, minus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>In zy drehen, minus</translation>
    </message>
    <message>
        <source>Rotate in zy, plus</source>
        <extracomment>A button in the picture, as a screen reader names it: moves the cube along an axis or turns it in a plane, towards minus or plus.</extracomment>
        <translation>In zy drehen, plus</translation>
    </message>
</context>
</TS>
