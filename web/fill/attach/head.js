// fill-attach: places attachments of the user's library into the page's file inputs after a fill.
// It finds the file inputs ("slots"), works out which kind of attachment each wants from its label
// and accept list, offers the matching library items on a confirmation card per slot, reads the
// chosen item from the native side in base64 chunks, puts it into the input's file list, and adds
// one review row per slot to the review panel.
//
// Nothing is placed without the user's choice on the card; its 用这个上传 acts only for a person's
// press on the card as drawn, so neither a page script nor a page that hides or covers the card can
// confirm for the user. A slot that already holds a file is never touched. The module never clicks
// a page button. It depends on no other module of the bundle (the press check is a part it shares,
// not a module) and runs when injected alone.
'use strict';
// An own property only: a page element named after it shows on window too (shared/globals.js).
export function skipModule() { return Object.prototype.hasOwnProperty.call(window, '__zorvelAttachFill'); }
