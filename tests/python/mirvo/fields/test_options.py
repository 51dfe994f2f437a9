"""The update options of a document's fields: the callbacks and providers
Python code gives them (the very objects come back), the current user and
the categories of tables of authorities."""
import io

import pytest

from conftest import logged_calls, reverse_outcome

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
OPTIONS = NS + "WrpCs_FieldOpt_07E794B5"
TOA = NS + "WrpCs_ToaCateg_D1B7E5BC"
IMMUTABLE = 1 << 8

# property, the interface its value implements
PROVIDERS = [
    ("field_update_culture_provider", "IFieldUpdateCultureProvider"),
    ("user_prompt_respondent", "IFieldUserPromptRespondent"),
    ("comparison_expression_evaluator", "IComparisonExpressionEvaluator"),
    ("barcode_generator", "IBarcodeGenerator"),
    ("field_database_provider", "IFieldDatabaseProvider"),
    ("bibliography_styles_provider", "IBibliographyStylesProvider"),
    ("result_formatter", "IFieldResultFormatter"),
    ("field_updating_callback", "IFieldUpdatingCallback"),
    ("field_updating_progress_callback", "IFieldUpdatingProgressCallback"),
]


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


@pytest.fixture
def options(fields, managed):
    return managed(fields.FieldOptions, "Tazvel.Mirvo.Fields.FieldOptions")


@pytest.mark.parametrize("prop, interface", PROVIDERS)
def test_a_python_provider_comes_back_as_itself(fields, options, prop, interface, no_leaks):
    base = getattr(fields, interface)
    provider = type("Py" + interface, (base,), {})()
    setattr(options, prop, provider)
    assert getattr(options, prop) is provider
    setattr(options, prop, None)
    assert getattr(options, prop) is None
    duck = type("Duck", (), {name: lambda self, *a: None for name in dir(base) if not name.startswith("_")})()
    for wrong, name in ((duck, "Duck"), (5, "int")):
        with pytest.raises(TypeError, match="^can't build %s value from '%s'$" % (interface, name)):
            setattr(options, prop, wrong)
    with pytest.raises(AttributeError, match="does not support deletion of '%s' property$" % prop):
        delattr(options, prop)
    del provider, duck


def test_option_values(fields, options, logged, no_leaks):
    options.built_in_templates_paths = ["a", "b"]
    options.built_in_templates_paths = ("c",)
    options.built_in_templates_paths = None
    options.current_user = None
    options.current_user = fields.UserInformation()
    options.field_index_format = list(fields.FieldIndexFormat)[0]
    setters = [c.split("(")[0] for c in logged_calls(logged, OPTIONS) if c.startswith("set_")]
    assert setters == ["set_BuiltInTemplatesPaths"] * 3 + ["set_CurrentUser"] * 2 + ["set_FieldIndexFormat"]
    cases = [
        ("built_in_templates_paths", 5, "can't build Array value from 'int'"),
        ("current_user", "x", "can't build UserInformation value from 'str'"),
        ("toa_categories", fields.UserInformation(), "can't build ToaCategories value from "
                                                     "'tazvel.mirvo.fields.UserInformation'"),
        ("field_update_culture_source", 0, "can't build FieldUpdateCultureSource value from 'int'"),
        ("field_index_format", 0, "can't build FieldIndexFormat value from 'int'"),
        ("is_bidi_text_supported_on_update", 1, "can't build bool from 'int'"),
    ]
    for prop, value, message in cases:
        with pytest.raises(TypeError, match="^%s$" % message.replace(".", r"\.")):
            setattr(options, prop, value)
    with pytest.raises(AttributeError, match=r"^'tazvel\.mirvo\.fields\.FieldOptions' object does not support "
                                             r"deletion of 'current_user' property$"):
        del options.current_user
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        fields.FieldOptions()


def test_the_defaults_are_read_only_class_values(fields, no_leaks):
    for cls, name in ((fields.UserInformation, "default_user"), (fields.ToaCategories, "default_categories")):
        first, second = getattr(cls, name), getattr(cls(), name)
        assert type(first) is cls and type(second) is cls and first is not second
        with pytest.raises((AttributeError, TypeError)):
            setattr(cls, name, None)
        with pytest.raises(AttributeError):
            setattr(cls(), name, None)
        with pytest.raises(TypeError):
            cls(1)
        with pytest.raises(TypeError):
            cls(name=None)
    del first, second


def test_toa_category_items(fields, logged, no_leaks):
    categories = fields.ToaCategories()
    with pytest.raises(IndexError, match="^list index out of range$"):
        categories[0]
    with pytest.raises(IndexError, match="^list index out of range$"):
        categories[-1] = "Cases"
    assert list(categories) == []
    logged.log_clear()
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        categories[0] = 5
    with pytest.raises(TypeError, match=r"^'tazvel\.mirvo\.fields\.ToaCategories' object does not support item "
                                        r"deletion$"):
        del categories[0]
    for index in (2**31, -2**31 - 1):
        with pytest.raises(OverflowError, match=r"^the index \(%d\) is out of the INT32 range$" % index):
            categories[index] = "x"
    assert logged_calls(logged, TOA) == []
    with pytest.raises(TypeError):
        len(categories)
    del categories


def test_field_interfaces_are_immutable_types(fields, mirvo):
    import sys

    for _, interface in PROVIDERS:
        cls = getattr(fields, interface)
        assert bool(cls.__flags__ & IMMUTABLE) == (sys.version_info >= (3, 10)), interface
        subclass = type("Sub", (cls,), {})
        subclass.extra = 1
        assert not subclass.__flags__ & IMMUTABLE
    assert not mirvo.mailmerging.IFieldMergingCallback.__flags__ & IMMUTABLE
    if sys.version_info >= (3, 10):
        with pytest.raises(TypeError, match="immutable type"):
            fields.IBarcodeGenerator.extra = 1
    with pytest.raises(TypeError, match=r"^Can't directly instantiate the 'tazvel\.mirvo\.fields\."
                                        r"IFieldUserPromptRespondent' abstract class\. 'tazvel\.mirvo\.fields\."
                                        r"IFieldUserPromptRespondent' must be subclassed\.$"):
        fields.IFieldUserPromptRespondent()


def test_a_user_prompt_is_answered_from_python(fields, tzref, no_leaks):
    asked = []

    class Respondent(fields.IFieldUserPromptRespondent):
        def __init__(self, answer):
            self.answer = answer

        def respond(self, prompt_text, default_response):
            asked.append((prompt_text, default_response))
            return self.answer

    tzref.log_enable(True)
    assert tzref.reverse_call(38, Respondent("yes"), "Name?", "Ann") == 1
    assert "'yes'" in reverse_outcome(tzref)
    assert tzref.reverse_call(38, Respondent(None), "Name?", None) == 1
    assert asked == [("Name?", "Ann"), ("Name?", None)]
    assert tzref.reverse_call(38, Respondent(5), "Name?", "Ann") == 0
    assert "TypeError: can't build String from 'int'" in reverse_outcome(tzref)
    del asked[:]


def test_a_barcode_is_generated_in_python(fields, tzref, no_leaks):
    seen = []

    class Generator(fields.IBarcodeGenerator):
        def __init__(self, image):
            self.image = image

        def get_barcode_image(self, parameters):
            seen.append(type(parameters))
            return self.image

    tzref.log_enable(True)
    for image, status in ((io.BytesIO(b"png"), 1), (None, 1), (b"png", 0)):
        assert tzref.reverse_call(26, Generator(image), ("fresh",)) == status
    assert "TypeError: can't build Stream from 'bytes'" in reverse_outcome(tzref)
    assert seen == [fields.BarcodeParameters] * 3
    assert tzref.reverse_call(27, Generator(None), ("fresh",)) == 0
    assert "'get_old_barcode_image' abstract method should be implemented in subclasses" in reverse_outcome(tzref)
    del seen[:]
