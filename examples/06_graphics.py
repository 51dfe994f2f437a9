"""Drawing with the graphics module: a bitmap with a few pixels set, a path
of an ellipse and a triangle filled with a linear gradient brush and
outlined with a pen, and the image saved to a file and read back. Against
the reference runtime the drawing calls are logged rather than painted, and
the saved file holds the stand-in's small encoded form of the image (its
size and pixel format), which is what loading it gives back."""
import os
import tempfile

import tazvel.vistrel as vistrel
from tazvel.vistrel import drawing2d, imaging

import _calls

bitmap = vistrel.Bitmap(64, 48, imaging.PixelFormat.FORMAT_32BPP_ARGB)
for x in range(4):
    bitmap.set_pixel(x, 0, vistrel.Color.red)
print("bitmap:", bitmap.width, "x", bitmap.height, bitmap.pixel_format.name)
print("pixel 0,0 is", bitmap.get_pixel(0, 0).name, "and pixel 5,0 is",
      "empty" if bitmap.get_pixel(5, 0).is_empty else "set")

frame = vistrel.Rectangle(4, 4, 56, 40)
top, right, left = vistrel.Point(32, 8), vistrel.Point(56, 40), vistrel.Point(8, 40)
start, end = vistrel.Point(0, 0), vistrel.Point(64, 0)
folder = tempfile.mkdtemp(prefix="tazvel-example-")
name = os.path.join(folder, "drawing.png")

with _calls.logged():
    path = drawing2d.GraphicsPath()
    path.add_ellipse(frame)
    path.start_figure()
    path.add_line(top, right)
    path.add_line(right, left)
    path.close_figure()
    brush = drawing2d.LinearGradientBrush(start, end, vistrel.Color.dark_blue, vistrel.Color.light_sky_blue)
    brush.wrap_mode = drawing2d.WrapMode.TILE_FLIP_X
    with vistrel.Graphics.from_image(bitmap) as graphics, vistrel.Pen(vistrel.Color.black, 1.5) as pen:
        graphics.smoothing_mode = drawing2d.SmoothingMode.ANTI_ALIAS
        graphics.clear(vistrel.Color.white)
        graphics.fill_path(brush, path)
        graphics.draw_path(pen, path)
    with open(name, "wb") as file:
        bitmap.save(file, imaging.ImageFormat.png)
_calls.show(("call_", "ctor_", "set_"))

print("saved", os.path.getsize(name), "bytes to", os.path.basename(name))
with open(name, "rb") as file:
    loaded = vistrel.Image.from_stream(file)
print("loaded back:", type(loaded).__name__, loaded.size, loaded.pixel_format.name)
print("the brush is a", type(brush).__name__, "(a", type(brush).__bases__[0].__name__ + ") that wraps",
      brush.wrap_mode.name)
os.remove(name)
os.rmdir(folder)
