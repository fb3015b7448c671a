// ---- Suggestion lists -----------------------------------------------------------------------

// The texts a suggestion list shows when it found nothing for what was typed.
export var NO_RESULT_RE = /暂无|无匹配|无数据|没有数据|no\s*data|no\s*match/i;
