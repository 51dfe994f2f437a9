// The member names through which the managed side calls Python
// implementations of the document module's interfaces, interned at
// start-up after the referenced module and foreign type names.
#pragma once

#include <Python.h>

#define TZ_MIRVO_MEMBER_NAMES(X) \
    X(PyWrpIdUcsO_convert, "convert") \
    X(PyWrpIdUcsO_convert_to_images, "convert_to_images") \
    X(PyWrpIdUcsO_merge, "merge") \
    X(PyWrpIdUcsO_load, "load") \
    X(PyWrpIdUcsO_append, "append") \
    X(PyWrpIdUcsO_save, "save") \
    X(PyWrpIdUcsO_to_pages, "to_pages") \
    X(PyWrpIdUcsO_set_text_watermark, "set_text_watermark") \
    X(PyWrpIdUcsO_set_image_watermark, "set_image_watermark") \
    X(PyWrpIdUcsO_to_document, "to_document") \
    X(PyWrpIdUcsO_read, "read") \
    X(PyWrpIdUcsO_request_dictionary, "request_dictionary") \
    X(PyWrpIdUcsO_should_skip_index, "should_skip_index") \
    X(PyWrpIdUcsO_node_inserting, "node_inserting") \
    X(PyWrpIdUcsO_node_inserted, "node_inserted") \
    X(PyWrpIdUcsO_node_removing, "node_removing") \
    X(PyWrpIdUcsO_node_removed, "node_removed") \
    X(PyWrpIdUcsO_is_match, "is_match") \
    X(PyWrpIdUcsO_warning, "warning") \
    X(PyWrpIdUcsO_explosion, "explosion") \
    X(PyWrpIdUcsO_invert_if_negative, "invert_if_negative") \
    X(PyWrpIdUcsO_marker, "marker") \
    X(PyWrpIdUcsO_bubble_3d, "bubble_3d") \
    X(PyWrpIdUcsO_get_barcode_image, "get_barcode_image") \
    X(PyWrpIdUcsO_get_old_barcode_image, "get_old_barcode_image") \
    X(PyWrpIdUcsO_get_style, "get_style") \
    X(PyWrpIdUcsO_evaluate, "evaluate") \
    X(PyWrpIdUcsO_get_query_result, "get_query_result") \
    X(PyWrpIdUcsO_format_numeric, "format_numeric") \
    X(PyWrpIdUcsO_format_date_time, "format_date_time") \
    X(PyWrpIdUcsO_format, "format") \
    X(PyWrpIdUcsO_field_updating, "field_updating") \
    X(PyWrpIdUcsO_field_updated, "field_updated") \
    X(PyWrpIdUcsO_notify, "notify") \
    X(PyWrpIdUcsO_respond, "respond") \
    X(PyWrpIdUcsO_resource_loading, "resource_loading") \
    X(PyWrpIdUcsO_field_merging, "field_merging") \
    X(PyWrpIdUcsO_image_field_merging, "image_field_merging") \
    X(PyWrpIdUcsO_tags_replaced, "tags_replaced") \
    X(PyWrpIdUcsO_move_next, "move_next") \
    X(PyWrpIdUcsO_get_value, "get_value") \
    X(PyWrpIdUcsO_get_child_data_source, "get_child_data_source") \
    X(PyWrpIdUcsO_table_name, "table_name") \
    X(PyWrpIdUcsO_get_data_source, "get_data_source") \
    X(PyWrpIdUcsO_remove_self_only, "remove_self_only") \
    X(PyWrpIdUcsO_get_child_nodes, "get_child_nodes") \
    X(PyWrpIdUcsO_is_multi_section, "is_multi_section") \
    X(PyWrpIdUcsO_node, "node") \
    X(PyWrpIdUcsO_id, "id") \
    X(PyWrpIdUcsO_tag, "tag") \
    X(PyWrpIdUcsO_title, "title") \
    X(PyWrpIdUcsO_placeholder, "placeholder") \
    X(PyWrpIdUcsO_placeholder_name, "placeholder_name") \
    X(PyWrpIdUcsO_appearance, "appearance") \
    X(PyWrpIdUcsO_is_showing_placeholder_text, "is_showing_placeholder_text") \
    X(PyWrpIdUcsO_level, "level") \
    X(PyWrpIdUcsO_sdt_type, "sdt_type") \
    X(PyWrpIdUcsO_lock_content_control, "lock_content_control") \
    X(PyWrpIdUcsO_lock_contents, "lock_contents") \
    X(PyWrpIdUcsO_color, "color") \
    X(PyWrpIdUcsO_xml_mapping, "xml_mapping") \
    X(PyWrpIdUcsO_word_open_xml, "word_open_xml") \
    X(PyWrpIdUcsO_replacing, "replacing") \
    X(PyWrpIdUcsO_css_saving, "css_saving") \
    X(PyWrpIdUcsO_document_part_saving, "document_part_saving") \
    X(PyWrpIdUcsO_font_saving, "font_saving") \
    X(PyWrpIdUcsO_image_saving, "image_saving") \
    X(PyWrpIdUcsO_page_saving, "page_saving") \
    X(PyWrpIdUcsO_resource_saving, "resource_saving") \
    X(PyWrpIdUcsO_get_text_shaper, "get_text_shaper")

#define TZ_DECLARE_MEMBER_NAME(name, text) extern PyObject* name;
TZ_MIRVO_MEMBER_NAMES(TZ_DECLARE_MEMBER_NAME)
#undef TZ_DECLARE_MEMBER_NAME
