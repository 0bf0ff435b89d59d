-- The title-data keys whose defaults were seeded (or that operators cleared): a default is
-- written once per key, so that a key cleared by an operator stays cleared.
CREATE TABLE title_data_seeded (
  key text PRIMARY KEY,
  seeded_at timestamptz NOT NULL DEFAULT now()
);

-- Expired sessions are swept in small batches; this finds them.
CREATE INDEX sessions_by_expiry ON sessions (expires_at);
