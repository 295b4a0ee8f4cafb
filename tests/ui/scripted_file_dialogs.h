// File dialogs for window tests: each call takes the next scripted answer (nullopt is a
// cancel) and records what the window asked for. A call without a scripted answer fails
// the test and cancels.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <utility>

#include "ui/dialogs/file_dialogs.h"

namespace pixmerle::ui {

class ScriptedFileDialogs : public FileDialogs {
  public:
    std::optional<QStringList> open_files(QWidget*, const QString& filter,
                                          const QString& start) override {
        filters.push_back(filter);
        starts.push_back(start);
        return next(file_answers);
    }
    std::optional<QString> choose_folder(QWidget*, const QString& title,
                                         const QString& start) override {
        folder_titles.push_back(title);
        starts.push_back(start);
        return next(folder_answers);
    }

    std::optional<QString> ask_text(QWidget*, const QString& title, const QString&,
                                    const QString& initial) override {
        text_questions.push_back(title + "|" + initial);
        return next(text_answers);
    }

    std::deque<std::optional<QStringList>> file_answers;
    std::deque<std::optional<QString>> text_answers;
    QStringList text_questions;  // "title|initial text" of every ask_text call
    std::deque<std::optional<QString>> folder_answers;
    QStringList filters;        // the filter of every open_files call
    QStringList folder_titles;  // the title of every choose_folder call
    QStringList starts;         // the start folder of every open_files and choose_folder call

  private:
    template <typename Answer>
    static Answer next(std::deque<Answer>& answers) {
        if (answers.empty()) {
            ADD_FAILURE() << "a file dialog was opened without a scripted answer";
            return std::nullopt;
        }
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

}  // namespace pixmerle::ui
