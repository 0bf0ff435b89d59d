-- The leaderboards: each account's best score on each board.
CREATE TABLE scores (
  board text NOT NULL,
  account_id text NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  score bigint NOT NULL,
  achieved_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (board, account_id)
);

CREATE INDEX scores_by_rank ON scores (board, score DESC, achieved_at, account_id);
