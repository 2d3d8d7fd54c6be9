"use strict";
// The add-in's buttons in the mail program. This script only gathers what
// a button acts on and hands it to the add-in's native host, which decides
// and writes everything, and words what the person is told, in the
// language chosen in the main program; what the host has to say is shown
// as it comes.

const HOST = "org.archivon.addin";

function show(text) {
  return messenger.notifications.create({ type: "basic", title: "Archivon", message: text });
}

// Hands a message to the host and shows what it says. A host that cannot
// be reached cannot word it: then the extension's own text says so, in the
// mail program's language.
async function ask(message) {
  let answer;
  try {
    answer = await messenger.runtime.sendNativeMessage(HOST, message);
  } catch (error) {
    console.error("Archivon's native host:", error);
    await show(messenger.i18n.getMessage("hostNotReached"));
    return;
  }
  if (answer?.messages?.length > 0) {
    await show(answer.messages.join("\n"));
  }
}

// Runs what a button does; a step of the mail program that fails is told
// to the host, which says what it means to the person.
async function reporting(step, work) {
  try {
    await work();
  } catch (error) {
    console.error(`Archivon, ${step}:`, error);
    await ask({ action: "failed", step });
  }
}

// A message list comes in pages.
async function allOf(list) {
  const messages = [...list.messages];
  while (list.id) {
    list = await messenger.messages.continueList(list.id);
    messages.push(...list.messages);
  }
  return messages;
}

// The mails a button acts on: those selected in a mail tab, the one shown
// in a tab or window of its own. Only a mail tab has a selection.
async function mailsOf(tab) {
  if (tab.type === "mail") {
    return allOf(await messenger.mailTabs.getSelectedMessages(tab.id));
  }
  return (await messenger.messageDisplay.getDisplayedMessages(tab.id)).filter(Boolean);
}

// A mail's source as the mail program holds it, byte for byte, in base64.
// Read by the extension's own reader (source/implementation.js): the
// program's messages.getRaw hands a mail that holds a NUL byte over cut.
async function sourceOf(message) {
  return btoa(await messenger.archivonSource.read(message.id));
}

// Every mail goes to the host: one whose source could not be read without
// it, and the host tells the person which mails were not stored.
async function storeMails(messages) {
  const mails = [];
  for (const message of messages) {
    try {
      mails.push({ subject: message.subject, raw: await sourceOf(message) });
    } catch (error) {
      console.error(`Archivon, the source of "${message.subject}":`, error);
      mails.push({ subject: message.subject, unread: true });
    }
  }
  await ask({ action: "store", mails });
}

async function openSendersDossier(tab) {
  const message = await messenger.messageDisplay.getDisplayedMessage(tab.id);
  if (!message) {
    await ask({ action: "open", sender: null, contacts: [] });
    return;
  }
  const contacts = [];
  for (const mailbox of await messenger.messengerUtilities.parseMailboxString(message.author)) {
    for (const contact of await messenger.contacts.quickSearch({ searchString: mailbox.email })) {
      contacts.push({ id: contact.id, properties: contact.properties });
    }
  }
  await ask({ action: "open", sender: message.author, contacts });
}

messenger.browserAction.onClicked.addListener((tab) =>
  reporting("mails", async () => storeMails(await mailsOf(tab))));

messenger.menus.create({ id: "archivon-store", title: "Archivon", contexts: ["message_list"] });
messenger.menus.onClicked.addListener((info) => {
  if (info.menuItemId !== "archivon-store") {
    return undefined;
  }
  return reporting("mails", async () => storeMails(info.selectedMessages ? await allOf(info.selectedMessages) : []));
});

messenger.messageDisplayAction.onClicked.addListener((tab) =>
  reporting("contacts", () => openSendersDossier(tab)));
