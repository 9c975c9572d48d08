// The product's registry values, below "Software\Quillmoor Ltd\".
#pragma once

#include <cstddef>

constexpr const char* PRODUCT_KEY_NAME = "Stadiora 01-02";
constexpr const char* NEW_VERSION_TEXT = "Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)";

bool registry_read(const char* key_name, const char* value_name, char* buffer, size_t capacity);
bool registry_write(const char* key_name, const char* value_name, const char* value_text);
// Whether the key is there at all, however a read of it failed.
bool registry_key_exists(const char* key_name);
// Where the product's key is, for the log.
void registry_location(const char* key_name, char* out, size_t capacity);
