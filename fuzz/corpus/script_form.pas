unit Unit1;
type
  TForm1 = class(TForm)
    Count: integer;
  end;
var Clicks: integer;
procedure TForm1.FormCreate(Sender: variant);
begin
  Count := 1;
  Caption := Caption + Button1.Caption;
  Button1.OnClick := Button1Click;
end;
procedure TForm1.Button1Click(Sender: variant);
begin
  Clicks := Clicks + Count;
  Self.Free;
end;
function Decide(cds): variant;
var F, G: variant;
begin
  F := TForm1.Create(nil);
  G := TForm1.Create(F);
  G.Count := G.Count + 1;
  Result := F.Caption + G.Button1.Caption;
  F.Free;
  Result := Result + G.Caption;
end;
end.
