#include "check/nearest.h"

#include <string.h>

#include <algorithm>

#include "check/script_file.h"
#include "dispatch/command_table.h"

namespace check {

size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
  // The distance is at least the difference in length, and never less than the smallest number
  // in the last row worked out: either lets a search for the nearest name give up early.
  size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap >= limit) return limit;
  std::string x = Lower(a), y = Lower(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    size_t smallest = row[0];
    for (size_t j = 1; j <= y.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      smallest = std::min(smallest, row[j]);
      diagonal = above;
    }
    if (smallest >= limit) return limit;
  }
  return std::min(row[y.size()], limit);
}

std::string NearestCommandWord(const std::string& key) {
  // Keys are a word and free text: compare each word with the key's beginnings of nearly the
  // word's length. Keys are short; the key is cut so that a long one costs no more.
  std::string head = key.substr(0, 24);
  size_t count;
  const CommandRow* rows = CommandTable(&count);
  // Distances are weighed by the word's length, so that a short word that almost any key comes
  // near does not win over a long one; on a tie the longer word wins.
  std::string best;
  double bestScore = 2;
  for (size_t r = 0; r < count; ++r) {
    if (rows[r].test != KeyTest::kWord) continue;
    size_t length = strlen(rows[r].word);
    size_t from = length > 2 ? length - 2 : 1;
    // A distance this large scores worse than the best word so far, so it need not be exact.
    size_t limit = static_cast<size_t>(bestScore * static_cast<double>(length)) + 2;
    size_t distance = EditDistance(head, rows[r].word, limit);
    for (size_t n = from; n <= length + 2 && n <= head.size(); ++n)
      distance = EditDistance(head.substr(0, n), rows[r].word, distance);
    double score = static_cast<double>(distance) / static_cast<double>(length);
    if (score < bestScore || (score == bestScore && length > best.size())) {
      bestScore = score;
      best = rows[r].word;
    }
  }
  return best;
}

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = std::max<size_t>(1, name.size() / 3) + 1;
  const std::string cut = name.substr(0, kMaxCompared);
  for (size_t i = 0; i < candidates.size() && i < kMaxCandidates; ++i) {
    const std::string& candidate = candidates[i];
    size_t distance = EditDistance(cut, candidate.substr(0, kMaxCompared), bestDistance);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

}  // namespace check
