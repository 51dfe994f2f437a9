"""A shape with a fill and a stroke: a rounded rectangle placed in a
paragraph, filled with a two-colour gradient and outlined with a dashed
line, then found again in the document and read back. Against the
reference runtime the fill and the stroke keep what is set on them and the
gradient call is logged; nothing is rendered."""
import tazvel.mirvo as mirvo
import tazvel.vistrel as vistrel
from tazvel.mirvo import drawing

import _calls

doc = mirvo.Document()
builder = mirvo.DocumentBuilder(doc)
builder.write("A shape follows: ")

with _calls.logged():
    shape = drawing.Shape(doc, drawing.ShapeType.ROUND_RECTANGLE)
    shape.width, shape.height = 144.0, 72.0
    builder.current_paragraph.append_child(shape)

    fill = shape.fill
    fill.two_color_gradient(vistrel.Color.gold, vistrel.Color.orange, drawing.GradientStyle.HORIZONTAL,
                            drawing.GradientVariant.VARIANT1)
    fill.transparency = 0.25

    stroke = shape.stroke
    stroke.color = vistrel.Color.dark_red
    stroke.weight = 2.5
    stroke.dash_style = drawing.DashStyle.DASH
    stroke.join_style = drawing.JoinStyle.ROUND
    stroke.end_arrow_type = drawing.ArrowType.STEALTH
_calls.show(("call_", "ctor_", "set_"))

found = [node.as_shape() for node in doc.get_child_nodes(mirvo.NodeType.ANY, True) if node.as_shape() is not None]
print("shapes in the document:", len(found), "- the one made:", found[0] == shape)
again = found[0]
paragraph = again.parent_node.as_paragraph()
print("size:", again.width, "x", again.height, "in the paragraph", repr(paragraph.runs[0].text))
print("fill:", "transparency", again.fill.transparency)
line = again.stroke
print("stroke:", line.color.name, line.weight, "pt", line.dash_style.name, line.join_style.name,
      "ending in a", line.end_arrow_type.name.lower(), "arrow")
print("the fill and the stroke are kept:", again.fill == fill and again.stroke == stroke)
