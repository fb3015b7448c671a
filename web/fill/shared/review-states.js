// ---- Review states --------------------------------------------------------------------------

// The four review states and their colours; the panel's legend lists them in this order.
export var COLORS = { '已填': '#1e8e3e', '未填': '#9aa0a6', '需补充': '#d93025', '不确定': '#f29900' };

// The order of the panel's rows: what needs the user first.
export var REVIEW_ORDER = ['需补充', '不确定', '未填', '已填'];
