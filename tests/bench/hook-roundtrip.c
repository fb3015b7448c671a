/* The bare script-evaluation round trip, for comparison with the hook round trip
 * (tests/bench/hook-roundtrip.mjs builds and runs it): one WebKitGTK web view, set up like the
 * client's (software rendering, the tab-shell script at document start in the top frame), loads a
 * page, then evaluates a script N times one after another with webkit_web_view_evaluate_javascript,
 * timing each call from the request in the UI process to its completion callback (the script has run
 * in the web process and its result is back).
 *
 *   hook-roundtrip-eval URL USER_SCRIPT_FILE SCRIPT N WARMUP
 *
 * Prints one line of JSON: {"samples":[ms,...]}. Needs a display. */
#include <stdio.h>
#include <stdlib.h>

#include <webkit2/webkit2.h>

typedef struct {
  WebKitWebView *view;
  const char *script;
  int total;  /* warm-up rounds + measured rounds */
  int warmup;
  int done;
  gint64 started;
  GArray *samples; /* double, milliseconds */
  gboolean begun;
} Bench;

static void next_round(Bench *b);

static void on_evaluated(GObject *source, GAsyncResult *result, gpointer data) {
  Bench *b = data;
  GError *error = NULL;
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  double ms = (double)(g_get_monotonic_time() - b->started) / 1000.0;
  if (error != NULL) {
    fprintf(stderr, "evaluation failed: %s\n", error->message);
    exit(1);
  }
  if (value != NULL) g_object_unref(value);
  if (b->done >= b->warmup) g_array_append_val(b->samples, ms);
  b->done++;
  next_round(b);
}

static void next_round(Bench *b) {
  if (b->done == b->total) {
    printf("{\"samples\":[");
    for (guint i = 0; i < b->samples->len; i++) {
      printf("%s%.4f", i ? "," : "", g_array_index(b->samples, double, i));
    }
    printf("]}\n");
    fflush(stdout);
    gtk_main_quit();
    return;
  }
  b->started = g_get_monotonic_time();
  webkit_web_view_evaluate_javascript(b->view, b->script, -1, NULL, NULL, NULL, on_evaluated, b);
}

static gboolean begin(gpointer data) {
  next_round(data);
  return G_SOURCE_REMOVE;
}

/* Starts once the page has loaded and its own start-up (the strip's "hello") is over. */
static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  Bench *b = data;
  if (event != WEBKIT_LOAD_FINISHED || b->begun) return;
  b->begun = TRUE;
  g_timeout_add(1500, begin, b);
}

static gboolean give_up(gpointer data) {
  fprintf(stderr, "no result in time\n");
  exit(1);
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s URL USER_SCRIPT_FILE SCRIPT N WARMUP\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  gchar *user_script = NULL;
  if (!g_file_get_contents(argv[2], &user_script, NULL, NULL)) {
    fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  Bench b = {0};
  b.script = argv[3];
  b.warmup = atoi(argv[5]);
  b.total = atoi(argv[4]) + b.warmup;
  b.samples = g_array_new(FALSE, FALSE, sizeof(double));

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  WebKitUserScript *script = webkit_user_script_new(user_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  b.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(b.view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(b.view));
  gtk_widget_show_all(window);

  g_signal_connect(b.view, "load-changed", G_CALLBACK(on_load_changed), &b);
  g_timeout_add_seconds(120, give_up, NULL);
  webkit_web_view_load_uri(b.view, argv[1]);
  gtk_main();
  return 0;
}
