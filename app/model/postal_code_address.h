#pragma once

// Addresses from the post-code lookup: the full address a party keeps, and the lookup's replies.

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pos {

class JsonElement;

class PostalCodeAddressModel
{
public:
    QString postcode;
    double latitude = 0;
    double longitude = 0;
    QStringList formatted_address;
    QString thoroughfare;
    QString building_name;
    QString sub_building_name;
    QString sub_building_number;
    QString building_number;
    QString line_1;
    QString line_2;
    QString line_3;
    QString line_4;
    QString locality;
    QString town_or_city;
    QString county;
    QString district;
    QString country;
    bool residential = false;

    static PostalCodeAddressModel fromJson(const Json &json);
    static PostalCodeAddressModel fromElement(const JsonElement &json);
    Json toJson() const;

    bool operator==(const PostalCodeAddressModel &) const = default;
};

// The reply that resolves one suggestion to a full address.
class PostalCodeLookUpModel
{
public:
    PostalCodeAddressModel data;

    static PostalCodeLookUpModel fromJson(const Json &json);

    bool operator==(const PostalCodeLookUpModel &) const = default;
};

// One suggestion of the address autocomplete.
class PostalCodeAutoCompleteSuggestionModel
{
public:
    // The suggestion as one display line.
    QString address;
    // Passed back to resolve the suggestion.
    QString id;

    static PostalCodeAutoCompleteSuggestionModel fromJson(const Json &json);

    bool operator==(const PostalCodeAutoCompleteSuggestionModel &) const = default;
};

class PostalCodeAutoCompleteSuggestionsModel
{
public:
    QList<PostalCodeAutoCompleteSuggestionModel> suggestions;

    static PostalCodeAutoCompleteSuggestionsModel fromJson(const Json &json);

    bool operator==(const PostalCodeAutoCompleteSuggestionsModel &) const = default;
};

} // namespace pos
