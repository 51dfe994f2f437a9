"""What the loading callbacks receive: the progress and the resource
arguments, the resource bytes lent for the call, and the two reverse calls."""
import pytest

from conftest import logged_calls, resizable

RESOURCE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Loading.WrpCs_Resource_AE919C98"


@pytest.fixture
def loading(mirvo):
    return mirvo.loading


@pytest.fixture
def resource(loading, managed):
    return managed(loading.ResourceLoadingArgs, "Tazvel.Mirvo.Loading.ResourceLoadingArgs")


@pytest.mark.parametrize("name", ["DocumentLoadingArgs", "ResourceLoadingArgs"])
def test_the_arguments_have_no_constructor(loading, name):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(loading, name)()


@pytest.mark.parametrize("data, passed", [
    (b"abc", "<bytes>"), (bytearray(b"abc"), "<bytes>"), (memoryview(b"abc"), "<bytes>"), (None, "null"),
])
def test_set_data_lends_the_buffer_for_the_call(resource, tzref, data, passed, no_leaks):
    tzref.log_enable(True)
    assert resource.set_data(data) is None
    assert resource.set_data(data=data) is None
    assert logged_calls(tzref, RESOURCE) == ["call_000_SetData(%s)" % passed] * 2


def test_set_data_releases_the_view(resource, tzref):
    data = bytearray(b"xyz")
    resource.set_data(data)
    assert resizable(data)
    tzref.throw_on(RESOURCE, "call_000_SetData", "System.IO.IOException", "full")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): full$"):
        resource.set_data(data)
    assert resizable(data)


@pytest.mark.parametrize("data, error, message", [
    ("abc", TypeError, "can't build byte\\[\\] from 'str'"),
    (5, TypeError, "can't build byte\\[\\] from 'int'"),
    (memoryview(b"abcdef")[::2], BufferError, "buffer is not contiguous"),
])
def test_set_data_refusals_call_nothing(resource, tzref, data, error, message):
    tzref.log_enable(True)
    with pytest.raises(error, match="^%s$" % message):
        resource.set_data(data)
    assert logged_calls(tzref, RESOURCE) == []


def test_resource_properties(loading, resource, tzref):
    tzref.log_enable(True)
    resource.uri = "http://x/a.png"
    assert resource.uri == "http://x/a.png"
    resource.uri = None
    assert type(resource.original_uri) is str
    assert type(resource.resource_type) is loading.ResourceType
    assert logged_calls(tzref, RESOURCE) == ["set_Uri('http://x/a.png')", "get_Uri", "set_Uri(null)",
                                             "get_OriginalUri", "get_ResourceType"]
    with pytest.raises(TypeError, match=r"^can't build String from 'bytes'$"):
        resource.uri = b"x"
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.loading.ResourceLoadingArgs' object does not "
                                             r"support deletion of 'uri' property$"):
        del resource.uri
    for prop in ("original_uri", "resource_type"):
        with pytest.raises(AttributeError):
            setattr(resource, prop, "x")


def test_progress_is_a_float_and_read_only(loading, managed):
    args = managed(loading.DocumentLoadingArgs, "Tazvel.Mirvo.Loading.DocumentLoadingArgs")
    assert type(args.estimated_progress) is float
    with pytest.raises(AttributeError):
        args.estimated_progress = 1.0


def test_the_reverse_calls_hand_over_fresh_argument_wrappers(loading, tzref, no_leaks):
    seen = []

    class Progress(loading.IDocumentLoadingCallback):
        def notify(self, args):
            seen.append((type(args), args.estimated_progress))

    class Resources(loading.IResourceLoadingCallback):
        def resource_loading(self, args):
            args.set_data(b"png")
            seen.append((type(args), args.resource_type))
            return loading.ResourceLoadingAction.USER_PROVIDED

    tzref.log_enable(True)
    assert tzref.reverse_call(40, Progress(), ("fresh",)) == 1
    assert tzref.reverse_call(41, Resources(), ("fresh",)) == 1
    assert [t for t, _ in seen] == [loading.DocumentLoadingArgs, loading.ResourceLoadingArgs]
    assert type(seen[0][1]) is float and type(seen[1][1]) is loading.ResourceType
    assert "call_000_SetData(<bytes>)" in logged_calls(tzref, RESOURCE)
    del seen[:]


def test_a_callback_without_its_method_fails_in_the_reverse_call(loading, tzref, no_leaks):
    class Progress(loading.IDocumentLoadingCallback):
        pass

    with pytest.raises(NotImplementedError, match=r"^'notify' abstract method should be implemented in subclasses$"):
        Progress().notify(None)
    tzref.log_enable(True)
    assert tzref.reverse_call(40, Progress(), ("fresh",)) == 0
    assert any("NotImplementedError" in e for e in tzref.log())
