/*
 * Combines the environment variable, the stored setting and fill-ai.json into one FillAiConfig, or
 * into none when one of them switches the AI off. The loader asks them in that order, so the file
 * is not opened once an earlier switch has said no. Parsing starts from the struct's defaults and
 * replaces a field only when its JSON member has the expected kind, so a partly wrong file still
 * gives a complete configuration.
 */
#include "fill/ai_config.h"

#include "base/fs.h"
#include "stores/profile_store.h"

namespace zorvel::fill {

namespace {

using base::Json;

// Null for a non-object too, so a "price" that is a number or a list simply leaves the four prices
// at their defaults. The pointer leads into `object` and is good only while that lives.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void take_text(const Json& object, const char* key, std::string& field) {
  if (const Json* v = member(object, key); v && v->is_string()) field = v->get<std::string>();
}

void take_number(const Json& object, const char* key, double& field) {
  if (const Json* v = member(object, key); v && v->is_number()) field = v->get<double>();
}

// Only a JSON integer of 0 or more counts (30.0, 1e2, -1 and "30" do not); it is clamped to lo..hi.
void take_clamped(const Json& object, const char* key, uint64_t lo, uint64_t hi, uint64_t& field) {
  const Json* v = member(object, key);
  if (!v || !v->is_number_unsigned()) return;
  uint64_t n = v->get<uint64_t>();
  // With the limits 5 and 300, a value of 2 becomes 5, 900 becomes 300 and 100 stays as it is.
  field = n < lo ? lo : n > hi ? hi : n;
}

}  // namespace

FillAiConfig parse_fill_ai_config(const Json& value) {
  FillAiConfig c;
  take_text(value, "channel", c.channel);
  take_text(value, "base_url", c.base_url);
  take_text(value, "model", c.model);
  take_text(value, "api_key_env", c.api_key_env);
  if (const Json* v = member(value, "api_key_file"); v && v->is_string()) c.api_key_file = v->get<std::string>();
  if (const Json* v = member(value, "enabled"); v && v->is_boolean()) c.enabled = v->get<bool>();
  if (const Json* price = member(value, "price")) {
    take_number(*price, "in_miss", c.in_miss);
    take_number(*price, "in_hit", c.in_hit);
    take_number(*price, "out", c.out);
    take_number(*price, "usd_cny", c.usd_cny);
  }
  take_clamped(value, "timeout_s", 5, 300, c.timeout_s);
  take_clamped(value, "max_tokens", 256, 16000, c.max_tokens);
  return c;
}

std::optional<FillAiConfig> load_fill_ai_config(const base::Env& env) {
  auto switch_var = env.read(kFillAiEnv);
  if (switch_var.is_set() && switch_var.value == "0") return std::nullopt;
  if (stores::read_fill_ai_setting(env) == false) return std::nullopt;

  std::optional<Json> file;
  if (auto dir = base::data_dir(env)) {
    if (auto text = base::read_text_file(*dir / kFillAiFile)) {
      if (auto parsed = base::parse_json(*text)) file = std::move(*parsed);
    }
  }
  if (!file) return parse_fill_ai_config(Json{{"channel", "proxy"}, {"enabled", true}});
  FillAiConfig config = parse_fill_ai_config(*file);
  if (!config.enabled) return std::nullopt;
  return config;
}

std::optional<FillAiConfig> load_fill_ai_config(const platform::AppHandle& app) {
  return load_fill_ai_config(app->env());
}

}  // namespace zorvel::fill
