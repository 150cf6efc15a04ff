unit U;
type TThing = class
  private
    FValue: integer;
  public
    function Get: variant;
  end;
function TThing.Get: variant; begin Result := 1; end;
function main: variant; begin Result := nil; end;
end.