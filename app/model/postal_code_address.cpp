/*
 * Turns the replies of a post-code lookup into records and writes a full address back to JSON. One
 * private template does the address reading for both JSON source kinds, and the two public readers
 * just forward to it. The lookup reply reads its nested address through the same code, while the
 * autocomplete reply collects a list of suggestions. Fields that no caller keeps are still
 * checked, then dropped.
 */
#include "model/postal_code_address.h"

#include "model/json_read.h"

namespace pos {

namespace {

// Being a template, it gives Json and JsonElement input the same field rules, so a change made
// here reaches both public readers.
template<read::JsonSource V>
PostalCodeAddressModel readPostalCodeAddress(const V &json)
{
    read::requireObject(json, "PostalCodeAddressModel");
    PostalCodeAddressModel a;
    // From here on each field is required, even those an address may have no use for: a building
    // without a sub-building still needs "sub_building_name" in the data, if only as an empty
    // text.
    a.postcode = read::required<QString>(json, "postcode");
    a.latitude = read::required<double>(json, "latitude");
    a.longitude = read::required<double>(json, "longitude");
    a.formatted_address = read::required<QStringList>(json, "formatted_address");
    a.thoroughfare = read::required<QString>(json, "thoroughfare");
    a.building_name = read::required<QString>(json, "building_name");
    a.sub_building_name = read::required<QString>(json, "sub_building_name");
    a.sub_building_number = read::required<QString>(json, "sub_building_number");
    a.building_number = read::required<QString>(json, "building_number");
    a.line_1 = read::required<QString>(json, "line_1");
    a.line_2 = read::required<QString>(json, "line_2");
    a.line_3 = read::required<QString>(json, "line_3");
    a.line_4 = read::required<QString>(json, "line_4");
    a.locality = read::required<QString>(json, "locality");
    a.town_or_city = read::required<QString>(json, "town_or_city");
    a.county = read::required<QString>(json, "county");
    a.district = read::required<QString>(json, "district");
    a.country = read::required<QString>(json, "country");
    a.residential = read::required<bool>(json, "residential");
    return a;
}

} // namespace

PostalCodeAddressModel PostalCodeAddressModel::fromJson(const Json &json)
{
    return readPostalCodeAddress(json);
}

PostalCodeAddressModel PostalCodeAddressModel::fromElement(const JsonElement &json)
{
    return readPostalCodeAddress(json);
}

// Writes the same keys that readPostalCodeAddress requires, empty texts included, because leaving
// one out would make the stored address unreadable later. A new field has to be added in both
// places.
Json PostalCodeAddressModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "postcode", postcode);
    write::always(json, "latitude", latitude);
    write::always(json, "longitude", longitude);
    write::always(json, "formatted_address", formatted_address);
    write::always(json, "thoroughfare", thoroughfare);
    write::always(json, "building_name", building_name);
    write::always(json, "sub_building_name", sub_building_name);
    write::always(json, "sub_building_number", sub_building_number);
    write::always(json, "building_number", building_number);
    write::always(json, "line_1", line_1);
    write::always(json, "line_2", line_2);
    write::always(json, "line_3", line_3);
    write::always(json, "line_4", line_4);
    write::always(json, "locality", locality);
    write::always(json, "town_or_city", town_or_city);
    write::always(json, "county", county);
    write::always(json, "district", district);
    write::always(json, "country", country);
    write::always(json, "residential", residential);
    return json;
}

// Only the nested address survives the read; the reply's own bookkeeping is not stored.
PostalCodeLookUpModel PostalCodeLookUpModel::fromJson(const Json &json)
{
    read::requireObject(json, "PostalCodeLookUpModel");
    PostalCodeLookUpModel lookUp;
    lookUp.data = read::record<PostalCodeAddressModel>(json, "data");
    // The reads from here to the return keep no value: they hold the reply to its expected shape
    // and discard the result.
    read::check<QString>(json, "_id");
    (void)read::optional<QString>(json, "query");
    (void)read::optional<QString>(json, "createdById");
    (void)read::optional<QString>(json, "updatedById");
    read::check<bool>(json, "deleted");
    read::check<bool>(json, "blocked");
    (void)read::optional<qint64>(json, "updated");
    (void)read::optional<qint64>(json, "created");
    (void)read::optional<QString>(json, "createdAt");
    (void)read::optional<QString>(json, "updatedAt");
    return lookUp;
}

PostalCodeAutoCompleteSuggestionModel PostalCodeAutoCompleteSuggestionModel::fromJson(const Json &json)
{
    read::requireObject(json, "PostalCodeAutoCompleteSuggestionModel");
    PostalCodeAutoCompleteSuggestionModel suggestion;
    suggestion.address = read::required<QString>(json, "address");
    // The reply must carry a text url, yet the record does not keep it, since the id is what
    // resolves a suggestion.
    read::check<QString>(json, "url");
    suggestion.id = read::required<QString>(json, "id");
    return suggestion;
}

PostalCodeAutoCompleteSuggestionsModel PostalCodeAutoCompleteSuggestionsModel::fromJson(const Json &json)
{
    read::requireObject(json, "PostalCodeAutoCompleteSuggestionsModel");
    PostalCodeAutoCompleteSuggestionsModel reply;
    // Each list element is read by the suggestion's own fromJson, in the list's order.
    reply.suggestions = read::recordList<PostalCodeAutoCompleteSuggestionModel>(json, "suggestions");
    return reply;
}

} // namespace pos
